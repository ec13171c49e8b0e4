// accounts.json as found on disk: written by this program, a newer one, or something else entirely.
#include <cstddef>
#include <cstdint>

#include "core/accounts/registry_codec.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto decoded = zem::accounts::DecodeRegistry(zem::fuzz::AsText(data, size));
  if (!decoded) return 0;
  // Whatever was accepted must survive being saved and read again.
  const std::string saved = zem::accounts::EncodeRegistry(*decoded);
  const auto reread = zem::accounts::DecodeRegistry(saved);
  FUZZ_CHECK(reread.has_value());
  FUZZ_CHECK(*reread == *decoded);
  return 0;
}
