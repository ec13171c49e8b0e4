#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/time/time.h>

// Text rules of the stand-in server: conversation keys, addresses, previews and times on the wire.
namespace zem::devserver {

// The subject without leading reply and forward prefixes ("Re:", "Fw:", "Fwd:", repeated), trimmed.
std::string BaseSubject(std::string_view subject);
// BaseSubject in lower case: the key that joins messages into one conversation.
std::string ConversationKey(std::string_view subject);

struct Address {
  std::string name;
  std::string email;  // lower case
};
// Parses a header text such as `Ann Lee <ann@x.org>, bob@y.org`; entries without an address are dropped.
std::vector<Address> ParseAddresses(std::string_view text);
// The first address of a header text, or empty.
Address FirstAddress(std::string_view text);
std::string FormatAddress(const Address& a);
bool LooksLikeEmail(std::string_view s);
std::string DomainOf(std::string_view email);
// Addresses of functions or groups (support@, noreply@ …) rather than of a person.
bool IsRoleAddress(std::string_view email);

// A short plain preview of a body: white space collapsed, at most about 140 characters.
std::string Snippet(std::string_view body_text, std::string_view body_html);

std::string WireTime(absl::Time t);
std::optional<absl::Time> ParseTime(std::string_view text);

// Escapes %, _ and \ for a LIKE pattern written with ESCAPE '\'.
std::string LikeEscape(std::string_view s);

std::string Lower(std::string_view s);

}  // namespace zem::devserver
