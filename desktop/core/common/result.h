#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zem {

// What went wrong, coarsely, so callers can branch without comparing texts.
enum class ErrorKind {
  Failed,            // an operation's own failure; the text says what
  Status,            // the server answered with an HTTP error status
  SignedOut,         // no usable credentials
  Network,           // the server could not be reached
  AnswerLost,        // the request went out whole, but its answer did not come back
  Unreadable,        // an answer that does not decode
  Cancelled,         // the caller's context was cancelled
  DeadlineExceeded,  // the caller's context or the request ran out of time
  InvalidArgument,   // the caller passed something unusable
};

// An error as a value. `message` is the text shown to the user (or logged); `status` is the
// HTTP status for ErrorKind::Status and 0 otherwise.
struct Error {
  ErrorKind kind = ErrorKind::Failed;
  std::string message;
  int status = 0;
  std::string detail;  // the underlying cause, kept for diagnosis and never shown

  static Error Failed(std::string text) { return {ErrorKind::Failed, std::move(text), 0}; }
  static Error Invalid(std::string text) { return {ErrorKind::InvalidArgument, std::move(text), 0}; }

  const std::string& text() const { return message; }
  bool operator==(const Error&) const = default;
};

// A value or an error. Errors cross module boundaries as values, never as exceptions.
template <class T>
class [[nodiscard]] Result {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor)
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(v_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(v_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(v_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const& {
    assert(!ok());
    return std::get<1>(v_);
  }
  Error&& error() && {
    assert(!ok());
    return std::get<1>(std::move(v_));
  }

  T value_or(T fallback) const& { return ok() ? std::get<0>(v_) : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : err_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !err_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const& {
    assert(!ok());
    return *err_;
  }
  Error&& error() && {
    assert(!ok());
    return std::move(*err_);
  }

 private:
  std::optional<Error> err_;
};

using Status = Result<void>;

inline Status OkStatus() {
  return {};
}

}  // namespace zem
