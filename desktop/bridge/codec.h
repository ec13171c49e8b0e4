#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "core/common/result.h"
#include "core/models/json.h"

// JSON forms of the operations' parameter and result types.
namespace zem::bridge {

using JSON = nlohmann::ordered_json;

// Records, lists, optionals, texts, numbers, booleans and times take the models' JSON forms, so
// the page sees exactly what the server would send.
template <class T>
struct Codec {
  static Result<T> decode(const JSON& v) requires models::Codable<T> { return models::FromJSON<T>(v); }
  static JSON encode(const T& v) requires models::Codable<T> { return models::ToJSON(v); }
};

// Named apart from models::Encode/Decode (which make and read JSON text): argument-dependent lookup
// would otherwise pick the models' overloads for records and lists of records. Call them qualified.
template <class T>
Result<T> FromWire(const JSON& value) {
  return Codec<T>::decode(value);
}

template <class T>
JSON ToWire(const T& value) {
  return Codec<T>::encode(value);
}

template <>
struct Codec<JSON> {
  static Result<JSON> decode(const JSON& v) { return v; }
  static JSON encode(const JSON& v) { return v; }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static Result<std::map<std::string, T>> decode(const JSON& v) {
    std::map<std::string, T> out;
    if (v.is_null()) return out;
    if (!v.is_object()) return Error::Invalid("expected an object");
    for (const auto& [key, item] : v.items()) {
      auto decoded = Codec<T>::decode(item);
      if (!decoded.ok()) return Error::Invalid("key " + key + ": " + decoded.error().message);
      out.emplace(key, std::move(decoded).value());
    }
    return out;
  }
  static JSON encode(const std::map<std::string, T>& v) {
    JSON out = JSON::object();
    for (const auto& [key, item] : v) out[key] = Codec<T>::encode(item);
    return out;
  }
};

}  // namespace zem::bridge
