// Bearer tokens as the server hands them out: only their expiry is read.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/client/jwt.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view token = zem::fuzz::AsText(data, size);
  const auto expiry = zem::client::jwtExpiry(token);
  if (expiry) FUZZ_CHECK(std::count(token.begin(), token.end(), '.') == 2);
  (void)zem::client::jwtExpiresSoon(token, absl::Minutes(1), absl::FromUnixSeconds(1'750'000'000));
  (void)zem::client::jwtExpiresSoon(token, absl::InfiniteDuration(), absl::InfinitePast());
  return 0;
}
