/*
 * Builds a constant table for each supported C++ type that tells the decoder how to clear, fill or
 * descend into a value behind a void pointer. ReaderOf<V> selects the table by type, and the
 * tables of optionals, lists, maps and records point to those of what they hold, so nested data is
 * reached by following pointers. The casts are unchecked: a Reader may only be used with a target
 * of exactly the type it was made for.
 */
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/time/time.h>

#include "core/models/schema.h"

// Type-erased descriptions of how to read each C++ type, so that one non-template decoder
// (json_decode.cpp) serves every record of every module.
namespace zem::models::detail {

enum class ReadKind : std::uint8_t { Bool, Int, Double, Text, Time, Optional, List, Record, Map };

struct Reader;

struct FieldReader {
  std::string_view key;
  void* (*get)(void* record);
  const Reader* reader;
};

struct Reader {
  ReadKind kind;
  void (*clear)(void* target);  // the type's empty value, for null
  // Int: stores the value, false when it does not fit the member's type.
  bool (*setInt)(void* target, std::int64_t value) = nullptr;
  void (*setDouble)(void* target, double value) = nullptr;
  // Optional: engages and returns the value. List: appends an element and returns it.
  void* (*emplace)(void* target) = nullptr;
  const Reader* inner = nullptr;  // Optional, List and Map
  const FieldReader* fields = nullptr;
  std::size_t fieldCount = 0;
  void* (*entry)(void* target, std::string_view key) = nullptr;  // Map: the value under the key
};

template <class V>
void clearTo(void* target) {
  *static_cast<V*>(target) = V{};
}

template <std::integral V>
bool setIntTo(void* target, std::int64_t value) {
  // For an int32_t member, 4294967296 returns false and leaves the member as it was; the cast
  // alone would store 0.
  if (!std::in_range<V>(value)) return false;
  *static_cast<V*>(target) = static_cast<V>(value);
  return true;
}

template <std::floating_point V>
void setDoubleTo(void* target, double value) {
  *static_cast<V*>(target) = static_cast<V>(value);
}

template <class V>
struct ReaderOf;

template <class V>
inline constexpr const Reader* kReader = &ReaderOf<V>::value;

template <>
struct ReaderOf<bool> {
  static constexpr Reader value{ReadKind::Bool, &clearTo<bool>};
};

template <std::integral V>
requires(!std::same_as<V, bool>) struct ReaderOf<V> {
  static constexpr Reader value{ReadKind::Int, &clearTo<V>, &setIntTo<V>};
};

template <std::floating_point V>
struct ReaderOf<V> {
  static constexpr Reader value{ReadKind::Double, &clearTo<V>, nullptr, &setDoubleTo<V>};
};

template <>
struct ReaderOf<std::string> {
  static constexpr Reader value{ReadKind::Text, &clearTo<std::string>};
};

template <>
struct ReaderOf<absl::Time> {
  static constexpr Reader value{ReadKind::Time, &clearTo<absl::Time>};
};

template <class V>
struct ReaderOf<std::optional<V>> {
  // emplace() drops a value already held, so a repeated key starts from an empty V.
  static void* emplace(void* target) { return &static_cast<std::optional<V>*>(target)->emplace(); }
  static constexpr Reader value{ReadKind::Optional, &clearTo<std::optional<V>>, nullptr, nullptr, &emplace,
                                kReader<V>};
};

template <class V>
struct ReaderOf<std::vector<V>> {
  // Growing the vector may move its elements, so a returned pointer holds only until the next
  // append; the decoder finishes one element before it asks for another.
  static void* emplace(void* target) { return &static_cast<std::vector<V>*>(target)->emplace_back(); }
  static constexpr Reader value{ReadKind::List, &clearTo<std::vector<V>>, nullptr, nullptr, &emplace,
                                kReader<V>};
};

template <class V>
struct ReaderOf<std::map<std::string, V>> {
  static void* entry(void* target, std::string_view key) {
    // operator[] creates the entry as soon as its key is seen, so {"a":null} leaves "a" with an
    // empty value. A repeated key gets the same entry back.
    return &(*static_cast<std::map<std::string, V>*>(target))[std::string(key)];
  }
  static constexpr Reader value{
      ReadKind::Map, &clearTo<std::map<std::string, V>>, nullptr, nullptr, nullptr, kReader<V>, nullptr, 0,
      &entry};
};

template <class T, std::size_t I>
struct FieldAt {
  // Only the key and the member pointer are used from here on; whether the key is kOpt does not
  // reach the reader.
  static constexpr auto field = std::get<I>(Schema<T>::fields());
  using Member = typename decltype(field)::Member;
  static void* get(void* record) { return &(static_cast<T*>(record)->*field.member); }
  static constexpr FieldReader reader{field.key, &get, kReader<Member>};
};

template <class T, std::size_t... I>
constexpr std::array<FieldReader, sizeof...(I)> fieldReaders(std::index_sequence<I...>) {
  return {FieldAt<T, I>::reader...};
}

template <Described T>
struct ReaderOf<T> {
  // Has static storage because the Reader keeps just a pointer to it and a count.
  static constexpr auto fields = fieldReaders<T>(std::make_index_sequence<kFieldCount<T>>{});
  static constexpr Reader value{ReadKind::Record, &clearTo<T>, nullptr,       nullptr,
                                nullptr,          nullptr,     fields.data(), fields.size()};
};

}  // namespace zem::models::detail
