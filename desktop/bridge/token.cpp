#include "bridge/token.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdlib>

namespace zem::bridge {

std::string NewToken() {
  unsigned char bytes[32];
  // Without randomness the token would be guessable; there is no safe way on.
  if (RAND_bytes(bytes, sizeof bytes) != 1) std::abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string TokenFromEnvironment() {
  const char* env = std::getenv("ZEM_BRIDGE_TOKEN");
  if (env && *env) return env;
  return NewToken();
}

bool TokensEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace zem::bridge
