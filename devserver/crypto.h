#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Cryptographic building blocks over OpenSSL: secure random bytes, encodings, hashes, password hashing.
namespace zem::devserver::crypto {

std::string RandomBytes(size_t n);
std::string RandomHex(size_t bytes);

std::string Hex(std::string_view bytes);
std::string Base64(std::string_view bytes);
// Standard alphabet with padding; white space and anything else outside the alphabet is refused.
std::optional<std::string> DecodeBase64(std::string_view text);
std::string Base64Url(std::string_view bytes);  // unpadded, URL-safe alphabet
std::optional<std::string> DecodeBase64Url(std::string_view text);
std::string Base32(std::string_view bytes);  // RFC 4648, upper case, no padding
std::optional<std::string> DecodeBase32(std::string_view text);

std::string Sha256(std::string_view data);
std::string Sha256Hex(std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);
std::string HmacSha1(std::string_view key, std::string_view data);

bool ConstantTimeEqual(std::string_view a, std::string_view b);

// XORs `data` with an HMAC-SHA256 key stream of `key`; applying it twice gives `data` back. Only for a key
// that seals one thing and is itself a secret the database does not hold.
std::string KeyStreamXor(std::string_view key, std::string_view data);

// PBKDF2-HMAC-SHA256 with a per-password salt.
struct PasswordHash {
  std::string salt;
  std::string hash;
};
PasswordHash HashPassword(std::string_view password);
bool VerifyPassword(std::string_view password, std::string_view salt, std::string_view hash);

}  // namespace zem::devserver::crypto
