/*
 * Turns JSON bodies, query parameters and path ids into typed values, and writes JSON answers. Bad
 * input never comes back as an error value: the readers call Refuse or NotFound, and the code
 * after those calls relies on their not returning. The body readers share field, which treats a
 * null like a missing key, and then check the type themselves.
 */
#include "devserver/http_util.h"

#include <charconv>

#include "devserver/text_util.h"

namespace zem::devserver {

void SendJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  // The replace handler writes U+FFFD for bytes that are not valid UTF-8; the default one would
  // throw. An indent of -1 keeps the text on one line.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
  SendJson(res, status, Json{{"error", message}});
}

Json ParseObject(const httplib::Request& req) {
  // With exceptions turned off, a failed parse gives a discarded value. An empty body ends up here
  // too.
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded()) Refuse(400, "malformed JSON");
  if (!body.is_object()) Refuse(400, "the request body must be a JSON object");
  return body;
}

namespace {

// The pointer leads into body, so it must not outlive it.
const Json* field(const Json& body, const char* key, bool required) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    if (required) Refuse(400, std::string("\"") + key + "\" is required");
    return nullptr;
  }
  return &*it;
}

}  // namespace

std::string StringField(const Json& body, const char* key, bool required) {
  const Json* v = field(body, key, required);
  // A missing optional field and an empty text look the same to the caller; OptionalString keeps
  // them apart.
  if (!v) return {};
  if (!v->is_string()) Refuse(400, std::string("\"") + key + "\" must be a string");
  return v->get<std::string>();
}

std::optional<std::string> OptionalString(const Json& body, const char* key) {
  const Json* v = field(body, key, false);
  if (!v) return std::nullopt;
  if (!v->is_string()) Refuse(400, std::string("\"") + key + "\" must be a string");
  return v->get<std::string>();
}

bool BoolField(const Json& body, const char* key, bool fallback) {
  const Json* v = field(body, key, false);
  if (!v) return fallback;
  if (!v->is_boolean()) Refuse(400, std::string("\"") + key + "\" must be true or false");
  return v->get<bool>();
}

std::vector<std::string> StringList(const Json& body, const char* key, bool required) {
  const Json* v = field(body, key, required);
  std::vector<std::string> out;
  if (!v) return out;
  if (!v->is_array()) Refuse(400, std::string("\"") + key + "\" must be a list of strings");
  // An empty list passes even when the field is required, while a single element of another type
  // refuses the whole list.
  for (const auto& e : *v) {
    if (!e.is_string()) Refuse(400, std::string("\"") + key + "\" must be a list of strings");
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::optional<absl::Time> TimeField(const Json& body, const char* key, bool required) {
  auto text = OptionalString(body, key);
  // An empty text counts as missing, so it is never reported as a malformed time.
  if (!text || text->empty()) {
    if (required) Refuse(400, std::string("\"") + key + "\" is required");
    return std::nullopt;
  }
  auto t = ParseTime(*text);
  if (!t) Refuse(400, std::string("\"") + key + "\" must be an RFC 3339 time");
  return t;
}

int64_t ParseId(const std::string& text, const std::string& what) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be a positive number that fits 64 bits. "12x", "0", "-3" and an empty text
  // all end as not found rather than as a bad request.
  if (ec != std::errc() || p != text.data() + text.size() || v <= 0) NotFound(what);
  return v;
}

std::vector<int64_t> ParseIds(const std::vector<std::string>& texts, const std::string& what) {
  std::vector<int64_t> out;
  out.reserve(texts.size());
  for (const auto& t : texts) out.push_back(ParseId(t, what));
  return out;
}

std::string QueryParam(const httplib::Request& req, const char* key) {
  return req.has_param(key) ? req.get_param_value(key) : std::string();
}

int64_t IntParam(const httplib::Request& req, const char* key, int64_t fallback, int64_t min, int64_t max) {
  // The fallback is returned without a range check. A parameter that is present but empty is
  // refused as not a number, and both limits are allowed values.
  if (!req.has_param(key)) return fallback;
  std::string text = req.get_param_value(key);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) {
    Refuse(400, std::string("\"") + key + "\" must be a whole number");
  }
  if (v < min || v > max) {
    Refuse(400, std::string("\"") + key + "\" must be between " + std::to_string(min) + " and " +
                    std::to_string(max));
  }
  return v;
}

}  // namespace zem::devserver
