#pragma once

#include <string>

namespace zem::accounts {

// One account signed in on this computer. ID is its identity: a registry never holds two with one ID.
struct Account {
  std::string ID;
  std::string Email;
  std::string DisplayName;  // may be empty
  std::string ServerURL;    // "http://" or "https://", no trailing "/"

  // DisplayName, unchanged, unless it is blank; then Email.
  const std::string& Name() const;

  bool operator==(const Account&) const = default;
};

}  // namespace zem::accounts
