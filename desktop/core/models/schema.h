#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

// How a record declares its JSON form: one entry per key, in the order the keys are written.
// The codec in core/models/json.h derives both encoding and decoding from these declarations.
//
// Declaring a record (in any module): give the struct
//   static constexpr auto fields() { return std::tuple{Key("id", &Rec::ID), Key("date", &Rec::Date, kOpt)}; }
// or, for a struct you cannot change, specialise zem::models::Schema<Rec> with the same static fields().
//
// Without kOpt a key is always written (empty lists as [], an empty std::optional as null). With kOpt it
// is left out when empty: empty text, zero, false, an empty list, an empty std::optional (no time, no
// record). A nullable time is a std::optional<absl::Time>. Reading accepts any key missing or null.
namespace zem::models {

enum FieldFlags : unsigned {
  kAlways = 0,
  kOpt = 1u << 0,
};

template <class T, class M>
struct Field {
  using Record = T;
  using Member = M;
  std::string_view key;
  M T::*member;
  unsigned flags;
};

template <class T, class M>
constexpr Field<T, M> Key(std::string_view key, M T::*member, unsigned flags = kAlways) {
  return {key, member, flags};
}

// Defaults to the record's own fields(); specialise it for structs that cannot carry one.
template <class T>
struct Schema {
  static constexpr auto fields() requires requires { T::fields(); }
  { return T::fields(); }
};

template <class T>
concept Described = requires {
  Schema<T>::fields();
};

template <Described T>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(Schema<T>::fields())>;

}  // namespace zem::models
