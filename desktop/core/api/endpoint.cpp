/*
 * Builds the request values that the endpoint functions hand to the client; no network traffic
 * happens here.
 */
#include "core/api/endpoint.h"

namespace zem::api {

std::string pathEscape(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(segment.size());
  // The unsigned type keeps bytes from 0x80 up positive, so `c >> 4` stays a valid index into
  // kHex. The UTF-8 bytes C3 A9 give "%C3%A9".
  for (unsigned char c : segment) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("-_.~$&+:=@").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

client::Query page(int64_t offset, int64_t limit) {
  return {{"limit", {std::to_string(limit)}}, {"offset", {std::to_string(offset)}}};
}

// The method stays at the request's default, "GET", and no body is set.
client::Request Get(std::string path, client::Query query) {
  client::Request req;
  req.Path = std::move(path);
  req.Query = std::move(query);
  return req;
}

client::Request Send(std::string method, std::string path, nlohmann::ordered_json body) {
  client::Request req;
  req.Method = std::move(method);
  req.Path = std::move(path);
  req.Body = std::move(body);
  return req;
}

// Without a body the client sends no Content-Type header.
client::Request Delete(std::string path) {
  client::Request req;
  req.Method = "DELETE";
  req.Path = std::move(path);
  return req;
}

}  // namespace zem::api
