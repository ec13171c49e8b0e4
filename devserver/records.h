#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/models/json.h"
#include "devserver/http_util.h"

// The client's records as the server writes and reads them. Keys, their order and the forms of the values
// all come from the client's own declarations (core/models), so a key renamed there changes the server too
// instead of quietly breaking the client:
//
//   SendJson(res, 200, WriteRecord(page));                                   // the client's encoder
//   SendJson(res, 200, WriteKeeping(page, &MessagePage::Count, &MessagePage::Offset));
//   models::ComposeRequest request = ReadRecord<models::ComposeRequest>(ParseObject(req));
namespace zem::devserver {

template <class T>
Json WriteRecord(const T& record) {
  return models::ToJSON(record);
}

namespace detail {

template <class Member, class T, class... Kept>
bool isKept(Member T::*member, Kept T::*... kept) {
  auto same = [member](auto other) {
    if constexpr (std::is_same_v<decltype(other), Member T::*>) {
      return other == member;
    } else {
      return false;
    }
  };
  return (same(kept) || ...);
}

template <class T, class... Kept, std::size_t... I>
Json writeKeeping(const T& record, std::index_sequence<I...>, Kept T::*... kept) {
  static constexpr auto fields = models::Schema<T>::fields();
  Json written = models::ToJSON(record);
  Json out = Json::object();
  auto put = [&](const auto& field) {
    const std::string key(field.key);
    if (auto it = written.find(key); it != written.end()) {
      out.emplace(key, std::move(*it));
    } else if (isKept(field.member, kept...)) {
      out.emplace(key, models::ToJSON(record.*(field.member)));
    }
  };
  (put(std::get<I>(fields)), ...);
  return out;
}

}  // namespace detail

// As WriteRecord(), but the named members are written even when the client's encoder would leave them out
// for being empty, in their place among the keys. The server states a page's count and offset when they
// are zero, as the client reads both forms alike.
template <class T, class... Kept>
Json WriteKeeping(const T& record, Kept T::*... kept) {
  return detail::writeKeeping(record, std::make_index_sequence<models::kFieldCount<T>>{}, kept...);
}

// The key under which the client's record T carries `member`.
template <class T, class Member>
std::string_view KeyOf(Member T::*member) {
  std::string_view out;
  std::apply(
      [&](const auto&... field) {
        auto match = [&](const auto& f) {
          if constexpr (std::is_same_v<decltype(f.member), Member T::*>) {
            if (f.member == member) out = f.key;
          }
        };
        (match(field), ...);
      },
      models::Schema<T>::fields());
  return out;
}

// The decoder's account of a wrong value (`to: expected a string, got a number`) in the words the server
// has always refused with (`"to" must be a string`); an account it cannot place is kept as it is.
std::string RefusalText(std::string_view decoder_error);

// The body read as the client's record; a body the record cannot hold is refused with 400 naming the
// first wrong key.
template <class T>
T ReadRecord(const Json& body) {
  auto record = models::FromJSON<T>(body);
  if (!record.ok()) Refuse(400, RefusalText(record.error().message));
  return std::move(record).value();
}

// Whether the body holds the member's key with a value other than null or "".
template <class T, class Member>
bool Carries(const Json& body, Member T::*member) {
  auto it = body.find(std::string(KeyOf(member)));
  return it != body.end() && !it->is_null() && *it != "";
}

// Refuses with 400 (`"content" is required`) unless the object holds each member's key with a value other
// than null; the decoder alone would read a missing key as empty.
template <class T, class... Member>
void RequireKeys(const Json& object, Member T::*... members) {
  auto require = [&](std::string_view key) {
    auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null()) Refuse(400, "\"" + std::string(key) + "\" is required");
  };
  (require(KeyOf(members)), ...);
}

// RequireKeys() for every element of the body's list `list`, once the body has been read as a T.
template <class T, class E, class... Member>
void RequireInEach(const Json& body, std::vector<E> T::*list, Member E::*... members) {
  auto it = body.find(std::string(KeyOf(list)));
  if (it == body.end() || !it->is_array()) return;
  for (const auto& element : *it) RequireKeys(element, members...);
}

}  // namespace zem::devserver
