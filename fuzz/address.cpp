// Mailbox headers as they arrive from servers: one item, a whole list, and the greeting name.
#include <cstddef>
#include <cstdint>

#include "core/address/address.h"
#include "core/common/unicode.h"
#include "fuzz/fuzz_input.h"

namespace {

using zem::address::Address;

bool validUtf8(std::string_view s) {
  return zem::text::EncodeUTF8(zem::text::DecodeUTF8(s)) == s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zem::fuzz::AsText(data, size);

  const Address one = zem::address::ParseAddress(text);
  const zem::address::AddressView view = zem::address::ParseAddressView(text);
  FUZZ_CHECK(one.Name == view.Name && one.Email == view.Email);
  (void)zem::address::FirstName(text);

  for (const Address& a : zem::address::ParseAddressList(text)) {
    FUZZ_CHECK(!a.Email.empty());
    (void)zem::address::FirstName(a.DisplayName());
    // What the client writes into a header must read back as the same mailbox.
    if (validUtf8(a.Email) && validUtf8(a.Name) && a.Email.find_first_of(",;<>\"") == std::string::npos) {
      const auto again = zem::address::ParseAddressList(a.Formatted());
      FUZZ_CHECK(again.size() == 1);
      FUZZ_CHECK(again[0].Email == a.Email);
    }
  }
  return 0;
}
