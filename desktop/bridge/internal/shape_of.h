/*
 * Describes C++ types as static WireType constants that point at one another. kShape<T> yields the
 * address of the constant for T, and containers and record fields use it for their inner types, so
 * naming one type pulls in the whole tree beneath it. The fields of a record come from its
 * models::Schema.
 */
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/time/time.h>
#include <nlohmann/json.hpp>

#include "bridge/shape.h"
#include "core/models/schema.h"

// The shape of each C++ type that the codec carries, as constants built at compile time. A type the
// codec cannot carry has no ShapeOf and fails to compile where an operation uses it.
namespace zem::bridge::internal {

template <class T>
struct ShapeOf;

template <class T>
inline constexpr const WireType* kShape = &ShapeOf<T>::value;

template <>
struct ShapeOf<std::string> {
  static constexpr WireType value{WireKind::Text};
};

template <>
struct ShapeOf<bool> {
  static constexpr WireType value{WireKind::Boolean};
};

// is_arithmetic_v also holds for bool, which has its own kind, so it is excluded here. Integers
// and floating-point types share Number, so the shape does not tell them apart.
template <class T>
requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>) struct ShapeOf<T> {
  static constexpr WireType value{WireKind::Number};
};

template <>
struct ShapeOf<absl::Time> {
  static constexpr WireType value{WireKind::Time};
};

template <>
struct ShapeOf<nlohmann::ordered_json> {
  static constexpr WireType value{WireKind::Any};
};

template <class E>
struct ShapeOf<std::vector<E>> {
  static constexpr WireType value{WireKind::List, kShape<E>};
};

template <class E>
struct ShapeOf<std::optional<E>> {
  static constexpr WireType value{WireKind::Optional, kShape<E>};
};

template <class E>
struct ShapeOf<std::map<std::string, E>> {
  static constexpr WireType value{WireKind::Map, kShape<E>};
};

template <class T, std::size_t I>
struct FieldShape {
  static constexpr auto field = std::get<I>(models::Schema<T>::fields());
  using Member = typename decltype(field)::Member;
  // The optional flag comes from the schema, not from the member's type, so a plain std::string
  // field can carry it too.
  static constexpr WireField value{field.key, (field.flags & models::kOpt) != 0, kShape<Member>};
};

template <class T, std::size_t... I>
constexpr std::array<WireField, sizeof...(I)> fieldShapes(std::index_sequence<I...>) {
  // The pack expands in index order, so the array follows the order of fields().
  return {FieldShape<T, I>::value...};
}

template <models::Described T>
struct ShapeOf<T> {
  static constexpr auto fields = fieldShapes<T>(std::make_index_sequence<models::kFieldCount<T>>{});
  static constexpr WireRecord record{&typeid(T), fields};
  // value stores the address of record, which therefore has to be a static object.
  static constexpr WireType value{WireKind::Record, nullptr, &record};
};

}  // namespace zem::bridge::internal
