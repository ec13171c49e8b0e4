#pragma once

#include <string>
#include <string_view>

#include <absl/time/time.h>
#include <nlohmann/json.hpp>

#include "core/common/result.h"
#include "core/models/json_decode.h"
#include "core/models/json_read.h"
#include "core/models/json_write.h"
#include "core/models/schema.h"

// The JSON forms of server records and the wire conventions, in one place. Works for any record that
// declares its keys (see schema.h), of text, numbers, booleans, times, and std::vector, std::optional and
// std::map<std::string, V> of these.
//
// Another module declares a record with a static fields() in the struct (or a Schema<T> specialisation):
//   static constexpr auto fields() { return std::tuple{Key("id", &Rec::ID), Key("date", &Rec::Date, kOpt)}; }
//
// Writing: keys in declared order; kOpt keys left out when empty; times in the ExactTime form, or the ApiTime
// form for a body bound for the server (ToServerJSON).
// Reading: missing and null keys keep the empty value, unknown keys are ignored, times are RFC 3339 with any
// offset and fraction ("" is no time). A value of the wrong JSON type, an integer that does not fit, an
// unreadable time or malformed text is an ErrorKind::Unreadable error; nothing partial is returned.
namespace zem::models {

template <class T>
concept Codable = requires {
  detail::ReaderOf<T>::value;
};

// The time in UTC, cut to whole seconds: 2025-03-07T09:30:00Z. What the server is sent.
std::string ApiTime(absl::Time t);
// The time in UTC with its fraction of a second when that is not zero: 2025-03-07T09:30:00.25Z.
std::string ExactTime(absl::Time t);

template <Codable T>
nlohmann::ordered_json ToJSON(const T& value) {
  return detail::write(value);
}

// As ToJSON, with every time cut to whole seconds for the server.
template <Codable T>
nlohmann::ordered_json ToServerJSON(const T& value) {
  return detail::write<detail::TimeForm::Server>(value);
}

template <Codable T>
zem::Result<T> FromJSON(const nlohmann::json& value) {
  T out{};
  if (auto status = detail::decodeTree(value, &out, detail::kReader<T>); !status)
    return std::move(status).error();
  return out;
}

template <Codable T>
zem::Result<T> FromJSON(const nlohmann::ordered_json& value) {
  T out{};
  if (auto status = detail::decodeTree(value, &out, detail::kReader<T>); !status)
    return std::move(status).error();
  return out;
}

// Compact JSON text.
template <Codable T>
std::string Encode(const T& value) {
  return detail::dump(ToJSON(value));
}

// Reads the text straight into the record, without building a JSON tree first.
template <Codable T>
zem::Result<T> Decode(std::string_view text) {
  T out{};
  if (auto status = detail::decodeText(text, &out, detail::kReader<T>); !status)
    return std::move(status).error();
  return out;
}

}  // namespace zem::models
