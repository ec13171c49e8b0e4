/*
 * Fetches contact suggestions, profiles and pictures from the server through the caller's client.
 * Profile and picture requests build on the same escaped path, and both turn a 404 into an empty
 * success, so that callers see an error only for other failures. A picture's type is worked out
 * from its bytes before they are wrapped as a data URL.
 */
#include "core/people/people.h"

#include <absl/strings/escaping.h>

#include "core/api/endpoint.h"
#include "core/people/image_type.h"

namespace zem::people {
namespace {

// A named array, because a string literal cannot be a template argument; it is the key that holds
// the list in the reply.
constexpr char kContacts[] = "contacts";

std::string personPath(const std::string& email) {
  return "api/people/" + api::pathEscape(email);
}

}  // namespace

Result<std::vector<models::Contact>> Contacts(client::Client& c, const Context& ctx, const std::string& query,
                                              int64_t limit) {
  return api::FetchWrapped<std::vector<models::Contact>, kContacts>(
      c, ctx, api::Get("api/contacts", {{"q", {query}}, {"limit", {std::to_string(limit)}}}));
}

Result<std::optional<models::Person>> Person(client::Client& c, const Context& ctx,
                                             const std::string& email) {
  auto person = api::Fetch<models::Person>(c, ctx, api::Get(personPath(email)));
  if (!person.ok()) {
    if (client::statusOf(person.error()) == 404) return std::optional<models::Person>();
    return std::move(person).error();
  }
  return std::optional<models::Person>(std::move(person).value());
}

Result<std::string> Avatar(client::Client& c, const Context& ctx, const std::string& email) {
  auto bytes = c.Data(ctx, api::Get(personPath(email) + "/avatar"));
  if (!bytes.ok()) {
    if (client::statusOf(bytes.error()) == 404) return std::string();
    return std::move(bytes).error();
  }
  // The type comes from the bytes, never from the server's headers.
  std::string_view type = SniffImageType(*bytes);
  // Bytes with no known signature give an empty type, which ends as empty text and not as an
  // error.
  if (!type.starts_with("image/")) return std::string();
  return "data:" + std::string(type) + ";base64," +
         absl::Base64Escape(absl::string_view(bytes->data(), bytes->size()));
}

}  // namespace zem::people
