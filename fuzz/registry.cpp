// accounts.json as found on disk: written by this program, a newer one, or something else entirely.
#include <cstddef>
#include <cstdint>

#include "core/accounts/registry_codec.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = zem::accounts::DecodeRegistry(zem::fuzz::AsText(data, size));
  if (!decoded) return 0;
  // Whatever was accepted must survive being saved and read again, and saving it again changes nothing.
  const std::string saved = zem::accounts::EncodeRegistry(*decoded);
  const auto reread = zem::accounts::DecodeRegistry(saved);
  FUZZ_CHECK(reread.has_value());
  FUZZ_CHECK(zem::accounts::EncodeRegistry(*reread) == saved);
  // The file leaves out a search map that holds nothing, the same as one never created.
  if (decoded->RecentSearches && decoded->RecentSearches->empty()) decoded->RecentSearches.reset();
  FUZZ_CHECK(*reread == *decoded);
  return 0;
}
