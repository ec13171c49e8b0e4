/*
 * Rebuilds a mailto link from its address part and a fixed set of query fields. The fragment is
 * cut off first, then the query is walked field by field. A field's name is decoded just for the
 * comparison; a field that passes is copied as written. The first seven characters are taken to be
 * the scheme without a check, so the caller must pass a mailto link.
 */
#include "core/address/mailto.h"

#include <array>
#include <cctype>

namespace zem::address {

namespace {

inline constexpr std::string_view kScheme = "mailto:";
inline constexpr std::array<std::string_view, 5> kComposeFields = {"to", "cc", "bcc", "subject", "body"};

// The -1 for a character that is no hex digit lets callers test and convert with the same
// function.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The field's name as the mail handler reads it: percent-decoded, in lower case.
std::string fieldName(std::string_view field) {
  std::string_view raw = field.substr(0, field.find('='));
  std::string name;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // A malformed or cut-off escape is left as plain text, so its % stays in the name and the name
    // matches no known field.
    if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
      // For %73 this is 7 * 16 + 3 = 115, the letter s.
      c = static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
      i += 2;
    }
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

bool isComposeField(std::string_view field) {
  std::string name = fieldName(field);
  for (std::string_view known : kComposeFields)
    if (name == known) return true;
  return false;
}

}  // namespace

std::string MailtoForCompose(std::string_view url) {
  // The minimum keeps substr from throwing when the text is shorter than the scheme.
  std::string_view rest = url.substr(std::min(url.size(), kScheme.size()));
  // Cutting here, before the search for the question mark, keeps one inside the fragment from
  // starting a query.
  rest = rest.substr(0, rest.find('#'));
  size_t question = rest.find('?');
  std::string out = std::string(kScheme) + std::string(rest.substr(0, question));
  if (question == std::string_view::npos) return out;
  std::string_view query = rest.substr(question + 1);
  // It changes to & after the first kept field, so dropped fields leave no stray separator, and a
  // query with nothing kept leaves no question mark.
  char separator = '?';
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view field = query.substr(0, amp);
    if (!field.empty() && isComposeField(field)) {
      out += separator;
      out += field;
      separator = '&';
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

}  // namespace zem::address
