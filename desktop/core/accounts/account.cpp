/*
 * Picks an account's name and returns it by reference, without copying.
 */
#include "core/accounts/account.h"

#include "core/common/unicode.h"

namespace zem::accounts {

const std::string& Account::Name() const {
  // Both branches are members, so no temporary is made and the reference lives as long as the
  // account.
  return text::IsBlank(DisplayName) ? Email : DisplayName;
}

}  // namespace zem::accounts
