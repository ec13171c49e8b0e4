#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/client/client.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/json.h"

// What every endpoint shares: path escaping, paging and the shapes of requests and answers.
namespace zem::api {

// Percent-encodes one path segment: letters, digits and "-_.~$&+:=@" stay, every other byte
// becomes "%" and two upper-case hex digits.
std::string pathEscape(std::string_view segment);

// The query keys "limit" and "offset".
client::Query page(int64_t offset, int64_t limit);

client::Request Get(std::string path, client::Query query = {});
client::Request Send(std::string method, std::string path, nlohmann::ordered_json body);
client::Request Delete(std::string path);

// An answer that wraps its value in one key, such as {"mailboxes": [...]}. A missing or null key
// leaves the value empty.
template <class T, const char* K>
struct Envelope {
  T value{};
  static constexpr auto fields() { return std::tuple{models::Key(std::string_view(K), &Envelope::value)}; }
};

template <class T, const char* K>
Result<T> FetchWrapped(client::Client& c, const Context& ctx, const client::Request& req) {
  Envelope<T, K> envelope;
  if (Status s = c.Do(ctx, req, envelope); !s.ok()) return std::move(s).error();
  return std::move(envelope.value);
}

template <class T>
Result<T> Fetch(client::Client& c, const Context& ctx, const client::Request& req) {
  T out{};
  if (Status s = c.Do(ctx, req, out); !s.ok()) return std::move(s).error();
  return out;
}

}  // namespace zem::api
