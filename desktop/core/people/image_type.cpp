#include "core/people/image_type.h"

#include <array>

namespace zem::people {
namespace {

struct Signature {
  std::string_view pattern;
  std::string_view mask;  // 0xFF: must match; 0x00: any byte
  std::string_view type;
};

using namespace std::string_view_literals;

constexpr std::array kSignatures = {
    Signature{"\x00\x00\x01\x00"sv, "\xFF\xFF\xFF\xFF"sv, "image/x-icon"},
    Signature{"\x00\x00\x02\x00"sv, "\xFF\xFF\xFF\xFF"sv, "image/x-icon"},
    Signature{"BM"sv, "\xFF\xFF"sv, "image/bmp"},
    Signature{"GIF87a"sv, "\xFF\xFF\xFF\xFF\xFF\xFF"sv, "image/gif"},
    Signature{"GIF89a"sv, "\xFF\xFF\xFF\xFF\xFF\xFF"sv, "image/gif"},
    Signature{"RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv,
              "image/webp"},
    Signature{"\x89PNG\r\n\x1A\n"sv, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, "image/png"},
    Signature{"\xFF\xD8\xFF"sv, "\xFF\xFF\xFF"sv, "image/jpeg"},
};

bool matches(std::string_view bytes, const Signature& s) {
  if (bytes.size() < s.pattern.size()) return false;
  for (size_t i = 0; i < s.pattern.size(); ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & static_cast<unsigned char>(s.mask[i])) !=
        static_cast<unsigned char>(s.pattern[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view SniffImageType(std::string_view bytes) {
  for (const auto& s : kSignatures) {
    if (matches(bytes, s)) return s.type;
  }
  return {};
}

}  // namespace zem::people
