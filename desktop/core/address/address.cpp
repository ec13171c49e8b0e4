/*
 * Turns mailbox text from message headers into name and email pairs and back. A list is decoded
 * and cut into items first; each item is then split at its last angle brackets into views, which
 * are copied into a record at the end. Text without a usable pair of brackets becomes the email as
 * a whole.
 */
#include "core/address/address.h"

#include "core/common/unicode.h"

namespace zem::address {

std::string Address::Formatted() const {
  if (Name.empty()) return Email;
  if (Name.find_first_of(",;<>@\"") == std::string::npos) return Name + " <" + Email + ">";
  // Inner quotes are dropped rather than escaped: readers of these headers rarely unescape.
  std::string name;
  name.reserve(Name.size());
  for (char c : Name) {
    if (c != '"') name.push_back(c);
  }
  return "\"" + name + "\" <" + Email + ">";
}

AddressView ParseAddressView(std::string_view item) {
  const std::string_view s = text::TrimSpace(item);
  const size_t open = s.rfind('<');
  const size_t close = s.rfind('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {{}, s};
  AddressView a{text::TrimSpace(s.substr(0, open)), text::TrimSpace(s.substr(open + 1, close - open - 1))};
  // A lone quote mark is both the first and the last character, so without the size check it would
  // be stripped as if it were a pair.
  if (a.Name.size() >= 2 && a.Name.front() == '"' && a.Name.back() == '"') {
    a.Name = a.Name.substr(1, a.Name.size() - 2);
  }
  // This runs after the quotes are gone, so a quoted copy of the address is emptied too.
  if (a.Name == a.Email) a.Name = {};
  return a;
}

Address ParseAddress(std::string_view item) {
  const AddressView a = ParseAddressView(item);
  return Address{std::string(a.Name), std::string(a.Email)};
}

std::vector<Address> ParseAddressList(std::string_view header) {
  std::vector<Address> out;
  if (header.empty()) return out;

  std::vector<std::string> items;
  std::string current;
  bool inQuotes = false;
  bool inAngle = false;
  for (char32_t c : text::DecodeUTF8(header)) {
    if ((c == U',' || c == U';') && !inQuotes && !inAngle) {
      items.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next item is
      // built in it.
      current.clear();
      continue;
    }
    if (c == U'"') {
      // An unclosed quote keeps the rest of the header in one item.
      inQuotes = !inQuotes;
    } else if (c == U'<') {
      inAngle = true;
    } else if (c == U'>') {
      inAngle = false;
    }
    text::AppendUTF8(current, c);
  }
  // The last item has no separator after it; if the header ends in one, this item is empty and is
  // skipped below.
  items.push_back(std::move(current));

  for (const std::string& item : items) {
    const std::string_view trimmed = text::TrimSpace(item);
    if (trimmed.empty()) continue;
    Address a = ParseAddress(trimmed);
    if (!a.Email.empty()) out.push_back(std::move(a));
  }
  return out;
}

std::string FirstName(std::string_view nameOrAddress) {
  if (const size_t at = nameOrAddress.find('@'); at != std::string_view::npos) {
    return std::string(nameOrAddress.substr(0, at));
  }
  const std::string_view s = text::TrimSpace(nameOrAddress);
  if (s.empty()) return std::string(nameOrAddress);
  // After trimming, the first word ends at the first white space; outside ASCII only the decoder knows.
  const size_t end = s.find_first_of(" \t\n\v\f\r");
  const std::string_view word = s.substr(0, end);
  for (char c : word) {
    // Such a byte belongs to a multi-byte character, which may be a space like U+3000. The cast
    // matters because plain char may be signed, and then no value would reach 0x80.
    if (static_cast<unsigned char>(c) >= 0x80) return std::string(text::Fields(s).front());
  }
  return std::string(word);
}

}  // namespace zem::address
