#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <absl/time/time.h>

// Request reading and answer writing shared by every handler.
namespace zem::devserver {

using Json = nlohmann::ordered_json;

// A refusal: the handler stops, its transaction rolls back and the client receives {"error": message}.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

[[noreturn]] inline void Refuse(int status, const std::string& message) {
  throw ApiError(status, message);
}
[[noreturn]] inline void NotFound(const std::string& what) {
  throw ApiError(404, what + " not found");
}

void SendJson(httplib::Response& res, int status, const Json& body);
void SendError(httplib::Response& res, int status, const std::string& message);

// The body as a JSON object; anything else is a 400.
Json ParseObject(const httplib::Request& req);

// Typed reading of body keys: a key of the wrong type is a 400 naming it. Missing or null keys give
// the fallback, or a 400 when the key is required.
std::string StringField(const Json& body, const char* key, bool required = false);
std::optional<std::string> OptionalString(const Json& body, const char* key);
bool BoolField(const Json& body, const char* key, bool fallback = false);
std::vector<std::string> StringList(const Json& body, const char* key, bool required = false);
std::optional<absl::Time> TimeField(const Json& body, const char* key, bool required = false);

// Identifiers are decimal row ids; anything else cannot name an object, so it is simply not found.
int64_t ParseId(const std::string& text, const std::string& what);
std::vector<int64_t> ParseIds(const std::vector<std::string>& texts, const std::string& what);

// Query parameters.
std::string QueryParam(const httplib::Request& req, const char* key);
int64_t IntParam(const httplib::Request& req, const char* key, int64_t fallback, int64_t min, int64_t max);

}  // namespace zem::devserver
