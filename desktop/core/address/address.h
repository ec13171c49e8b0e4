#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/models/schema.h"

// Mailboxes as they appear in message headers: parsing header text into records and back.
namespace zem::address {

// One mailbox with an optional display name. Email is never validated.
struct Address {
  std::string Name;
  std::string Email;

  // Name when it is not empty (untrimmed), otherwise Email.
  const std::string& DisplayName() const { return Name.empty() ? Email : Name; }
  // The mailbox as one header item; names that would confuse a header parser are quoted.
  std::string Formatted() const;

  bool operator==(const Address&) const = default;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("name", &Address::Name), Key("email", &Address::Email)};
  }
};

// One header item such as `"Lee, Ann" <ann@example.com>` or a bare address.
Address ParseAddress(std::string_view item);

// ParseAddress without copying: both parts are views into the item.
struct AddressView {
  std::string_view Name;
  std::string_view Email;
};
AddressView ParseAddressView(std::string_view item);

// A whole header value: items separated by commas or semicolons outside quotes and angle brackets.
// Items that yield no address are skipped; duplicates are kept, in input order.
std::vector<Address> ParseAddressList(std::string_view header);

// A short form to greet or list a person by: the local part of an address, else the first word.
std::string FirstName(std::string_view nameOrAddress);

}  // namespace zem::address
