/*
 * Builds a PNG in memory. The pixels go row by row into a raw buffer, zlib packs that into a
 * single IDAT chunk, and the signature, IHDR and IEND are put around it in the order the format
 * demands.
 */
#include "devserver/png.h"

#include <zlib.h>

#include <vector>

namespace zem::devserver {

namespace {

// Big-endian, as PNG stores its integers: 258 becomes the bytes 0, 0, 1, 2.
void put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// The length counts the data alone, while the checksum covers the type as well, hence the joined
// body.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string AvatarPng(int size, uint32_t rgb, uint32_t seed) {
  std::string raw;
  raw.reserve(static_cast<size_t>(size) * (size * 3 + 1));
  const double c = (size - 1) / 2.0, r = size / 2.0 - 1;
  for (int y = 0; y < size; ++y) {
    raw += '\0';  // filter: none
    for (int x = 0; x < size; ++x) {
      double dx = x - c, dy = y - c;
      bool in = dx * dx + dy * dy <= r * r;
      // A soft diagonal band, different per seed, so pictures are told apart.
      int shade = static_cast<int>(((x + y + seed) % 24)) - 12;
      for (int k = 2; k >= 0; --k) {
        // The shade runs from -12 to 11, so a channel of 250 can reach 261 and is held at 255
        // below.
        int base = in ? static_cast<int>((rgb >> (8 * k)) & 0xff) + shade : 244;
        raw += static_cast<char>(base < 0 ? 0 : base > 255 ? 255 : base);
      }
    }
  }
  // A worst-case size for the buffer; compress2 then lowers len to the bytes written.
  uLongf len = compressBound(raw.size());
  std::vector<Bytef> z(len);
  compress2(z.data(), &len, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, static_cast<uint32_t>(size));
  put32(ihdr, static_cast<uint32_t>(size));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", std::string(reinterpret_cast<char*>(z.data()), len));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace zem::devserver
