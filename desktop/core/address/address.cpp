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

Address ParseAddress(std::string_view item) {
  const std::string_view s = text::TrimSpace(item);
  const size_t open = s.rfind('<');
  const size_t close = s.rfind('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return Address{"", std::string(s)};
  }
  Address a;
  a.Email = std::string(text::TrimSpace(s.substr(open + 1, close - open - 1)));
  std::string_view name = text::TrimSpace(s.substr(0, open));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name != a.Email) a.Name = std::string(name);
  return a;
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
      current.clear();
      continue;
    }
    if (c == U'"') {
      inQuotes = !inQuotes;
    } else if (c == U'<') {
      inAngle = true;
    } else if (c == U'>') {
      inAngle = false;
    }
    text::AppendUTF8(current, c);
  }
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
  const std::vector<std::string_view> words = text::Fields(nameOrAddress);
  if (words.empty()) return std::string(nameOrAddress);
  return std::string(words.front());
}

}  // namespace zem::address
