/*
 * Turns bytes into text and back, hashes and authenticates data and derives password hashes;
 * OpenSSL does the cryptography, plain bit shifting the encodings. The hash and HMAC results are
 * raw bytes held in std::string, so they may contain zeros and need Hex or a Base64 function
 * before they serve as text. Decoders return an empty optional on bad input, while a failed random
 * source throws. The functions keep no state between calls.
 */
#include "devserver/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace zem::devserver::crypto {

namespace {

// Not stored with the hash, so HashPassword and VerifyPassword must share it; with another count,
// existing hashes stop matching.
constexpr int kPbkdf2Iterations = 120000;
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// DecodeBase32 computes the same order from character ranges instead of reading this table, so the
// two have to agree.
constexpr char kB32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Packs three bytes into 24 bits and writes them as four 6-bit indexes: "Man" is 19, 22, 5, 46 and
// gives "TWFu".
std::string encode64(std::string_view in, const char* alphabet, bool pad) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  // Without the cast a byte above 127 could be negative and spill ones over its neighbours.
  auto b = [&](size_t k) { return static_cast<unsigned char>(in[k]); };
  for (; i + 3 <= in.size(); i += 3) {
    uint32_t v = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  size_t rest = in.size() - i;
  // One byte left gives two characters, the second filled up with four zero bits: "M" becomes
  // "TQ", or "TQ==" with padding.
  if (rest == 1) {
    uint32_t v = b(i) << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (pad) out += "==";
  } else if (rest == 2) {
    uint32_t v = (b(i) << 16) | (b(i + 1) << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    if (pad) out += '=';
  }
  return out;
}

// Maps characters back through a table in which -1 marks those outside the alphabet, collects 6
// bits at a time and emits a byte once 8 are there. The 2 or 4 bits left at the end are filler and
// are dropped. Empty text gives an empty string.
std::optional<std::string> decode64(std::string_view in, const char* alphabet, bool padded) {
  int table[256];
  for (int& t : table) t = -1;
  for (int k = 0; k < 64; ++k) table[static_cast<unsigned char>(alphabet[k])] = k;
  if (padded) {
    if (in.size() % 4 != 0) return std::nullopt;
    // Strips two at most; a third '=' stays in the text and is refused by the table.
    size_t pads = 0;
    while (pads < 2 && pads < in.size() && in[in.size() - 1 - pads] == '=') ++pads;
    in.remove_suffix(pads);
  } else if (in.size() % 4 == 1) {
    // A single character beyond full groups of four carries 6 bits, too few for a byte.
    return std::nullopt;
  }
  std::string out;
  out.reserve(in.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    int v = table[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    // Bits already written drift off the top. No more than 12 are pending at once, and the mask
    // below cuts out the byte.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

// Returns the raw digest: 32 bytes for SHA-256, 20 for SHA-1.
std::string hmac(const EVP_MD* md, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

}  // namespace

std::string RandomBytes(size_t n) {
  std::string out(n, '\0');
  // Only 1 means success. Throwing keeps the zero-filled buffer from being handed out as random
  // bytes.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    throw std::runtime_error("secure random source failed");
  }
  return out;
}

// Takes a count of bytes, so the text is twice as long: 16 gives 32 digits.
std::string RandomHex(size_t bytes) {
  return Hex(RandomBytes(bytes));
}

std::string Hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  return encode64(bytes, kB64, true);
}
std::optional<std::string> DecodeBase64(std::string_view text) {
  return decode64(text, kB64, true);
}

std::string Base64Url(std::string_view bytes) {
  static constexpr char url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  return encode64(bytes, url, false);
}

std::optional<std::string> DecodeBase64Url(std::string_view text) {
  // Must stay equal to the table in Base64Url. With padding off, '=' is outside the alphabet and
  // refused.
  static constexpr char url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  return decode64(text, url, false);
}

// Works in 5-bit groups: "f" is 01100110, which splits into 01100 and 110; the tail is filled to
// 11000, giving "MY".
std::string Base32(std::string_view bytes) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out += kB32[(acc >> bits) & 31];
    }
  }
  if (bits > 0) out += kB32[(acc << (5 - bits)) & 31];
  return out;
}

std::optional<std::string> DecodeBase32(std::string_view text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    // Skipped wherever they stand, so text typed in groups still decodes.
    if (c == '=' || c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= '2' && c <= '7') v = c - '2' + 26;
    if (v < 0) return std::nullopt;
    acc = (acc << 5) | static_cast<uint32_t>(v);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

std::string Sha256(std::string_view data) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string Sha256Hex(std::string_view data) {
  return Hex(Sha256(data));
}
std::string HmacSha256(std::string_view key, std::string_view data) {
  return hmac(EVP_sha256(), key, data);
}
std::string HmacSha1(std::string_view key, std::string_view data) {
  return hmac(EVP_sha1(), key, data);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // The size test comes first so that CRYPTO_memcmp cannot read past the shorter value; its
  // running time does not tell where two values differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string KeyStreamXor(std::string_view key, std::string_view data) {
  std::string out(data);
  std::string block;
  for (size_t i = 0; i < out.size(); ++i) {
    // Each stretch of 32 bytes gets the HMAC of its decimal number as its block: bytes 0 to 31 use
    // "0", byte 32 starts "1". The stream depends on the key alone.
    if (i % SHA256_DIGEST_LENGTH == 0) block = HmacSha256(key, std::to_string(i / SHA256_DIGEST_LENGTH));
    out[i] = static_cast<char>(out[i] ^ block[i % SHA256_DIGEST_LENGTH]);
  }
  return out;
}

PasswordHash HashPassword(std::string_view password) {
  PasswordHash h;
  // A new salt each time gives equal passwords different hashes, so the caller has to keep salt
  // and hash together.
  h.salt = RandomBytes(16);
  h.hash.assign(32, '\0');
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(h.salt.data()), static_cast<int>(h.salt.size()),
                    kPbkdf2Iterations, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(h.hash.data()));
  return h;
}

bool VerifyPassword(std::string_view password, std::string_view salt, std::string_view hash) {
  std::string out(32, '\0');
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                    kPbkdf2Iterations, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(out.data()));
  // A stored hash of any length but 32 bytes fails here.
  return ConstantTimeEqual(out, hash);
}

}  // namespace zem::devserver::crypto
