/*
 * Turns a declared record into ordered JSON, with the branch for each type chosen at compile time.
 * write() sends a record to writeRecord(), which runs writeField() for each entry of its fields()
 * tuple; writeField() drops a kOpt member that isEmpty() accepts and hands the rest back to
 * write(), so nested records and lists need no code of their own. The time form F is passed down
 * through these calls, so the choice made at the top settles the times at every depth.
 */
#pragma once

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/time/time.h>
#include <nlohmann/json.hpp>

#include "core/models/schema.h"

// Encoding of declared records and the plain types they are made of.
namespace zem::models {

std::string ApiTime(absl::Time t);
std::string ExactTime(absl::Time t);

namespace detail {

// Times bound for the server are cut to whole seconds; everywhere else they keep their fraction.
enum class TimeForm { Exact, Server };

template <class V>
inline constexpr bool kAlwaysFalse = false;

template <class V>
inline constexpr bool kIsVector = false;
template <class E, class A>
inline constexpr bool kIsVector<std::vector<E, A>> = true;

template <class V>
inline constexpr bool kIsStringMap = false;
template <class E>
inline constexpr bool kIsStringMap<std::map<std::string, E>> = true;

// An optional counts as empty only when it holds nothing: an optional record whose members are all
// defaults is still written. A record that is not optional is empty when it equals V{}, which is
// why it must be comparable.
template <class V>
bool isEmpty(const V& v) {
  if constexpr (std::same_as<V, bool>) {
    return !v;
  } else if constexpr (std::is_arithmetic_v<V>) {
    return v == V{};
  } else if constexpr (std::same_as<V, std::string>) {
    return v.empty();
  } else if constexpr (requires { v.has_value(); }) {
    return !v.has_value();
  } else if constexpr (requires { v.empty(); }) {
    return v.empty();
  } else if constexpr (Described<V> && std::equality_comparable<V>) {
    return v == V{};
  } else {
    // A plain absl::Time has no "no time"; a leave-out-when-empty time is a std::optional<absl::Time>.
    static_assert(kAlwaysFalse<V>, "kOpt is not supported for this member type");
    return false;
  }
}

// Declared ahead of its body because writeField() calls it for members such as std::string, for
// which argument-dependent lookup would not search this namespace.
template <TimeForm F = TimeForm::Exact, class V>
nlohmann::ordered_json write(const V& v);

template <TimeForm F, class T, std::size_t I>
void writeField(nlohmann::ordered_json& out, const T& record) {
  static constexpr auto field = std::get<I>(Schema<T>::fields());
  const auto& member = record.*(field.member);
  if constexpr ((field.flags & kOpt) != 0) {
    if (isEmpty(member)) return;
  }
  // If two fields of a record share a key, emplace keeps the first value and ignores the second.
  out.emplace(std::string(field.key), write<F>(member));
}

template <TimeForm F, Described T, std::size_t... I>
nlohmann::ordered_json writeRecord(const T& record, std::index_sequence<I...>) {
  // Starting as an object makes a record with all its fields left out come out as {} and not null.
  // The comma fold below runs left to right, so keys keep the order of fields().
  nlohmann::ordered_json out(nlohmann::ordered_json::value_t::object);
  (writeField<F, T, I>(out, record), ...);
  return out;
}

template <TimeForm F, class V>
nlohmann::ordered_json write(const V& v) {
  if constexpr (std::same_as<V, absl::Time>) {
    return F == TimeForm::Server ? ApiTime(v) : ExactTime(v);
  } else if constexpr (Described<V>) {
    return writeRecord<F>(v, std::make_index_sequence<kFieldCount<V>>{});
  } else if constexpr (requires { v.has_value(); }) {
    return v.has_value() ? write<F>(*v) : nlohmann::ordered_json(nullptr);
  } else if constexpr (kIsStringMap<V>) {
    nlohmann::ordered_json out(nlohmann::ordered_json::value_t::object);
    for (const auto& [key, element] : v) out.emplace(key, write<F>(element));
    return out;
  } else if constexpr (kIsVector<V>) {
    nlohmann::ordered_json out(nlohmann::ordered_json::value_t::array);
    for (const auto& element : v) out.push_back(write<F>(element));
    return out;
  } else {
    return nlohmann::ordered_json(v);
  }
}

// Compact text; invalid UTF-8 in a text becomes U+FFFD rather than failing the whole record.
std::string dump(const nlohmann::ordered_json& value);

}  // namespace detail
}  // namespace zem::models
