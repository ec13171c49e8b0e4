#include "platform/shell_files.h"

#include "core/common/unicode.h"

namespace zem::platform {

namespace {

inline constexpr std::string_view kFallbackName = "attachment";
// Most file systems refuse longer names.
inline constexpr size_t kMaxNameBytes = 255;

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Marks that reorder or hide text, so that the name shown could end in another extension than the file.
bool isDirectionMark(char32_t c) {
  return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Device names that Windows opens instead of a file, whatever extension follows.
bool isReservedDeviceName(std::u32string_view name) {
  std::u32string_view base = name.substr(0, name.find(U'.'));
  while (!base.empty() && base.back() == U' ') base.remove_suffix(1);
  std::string upper;
  for (char32_t c : base) {
    if (c > 0x7f) return false;
    upper += static_cast<char>(text::ToUpper(c));
  }
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (upper == device) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
         upper[3] <= '9';
}

// Cuts the name to the byte limit, taking from the end of the stem so that the extension stays.
std::u32string shortened(std::u32string name) {
  if (text::EncodeUTF8(name).size() <= kMaxNameBytes) return name;
  size_t dot = name.rfind(U'.');
  std::u32string extension = dot == std::u32string::npos || dot == 0 ? U"" : name.substr(dot);
  if (text::EncodeUTF8(extension).size() > kMaxNameBytes / 2) extension.clear();
  std::u32string stem = name.substr(0, name.size() - extension.size());
  while (!stem.empty() && text::EncodeUTF8(stem + extension).size() > kMaxNameBytes) stem.pop_back();
  return stem + extension;
}

}  // namespace

std::string SafeFileName(std::string_view name) {
  if (auto cut = name.find_last_of("/\\"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::u32string out;
  for (char32_t c : text::DecodeUTF8(name)) {
    if (isDirectionMark(c)) continue;
    out += isControl(c) ? U'_' : c;
  }
  out = shortened(std::move(out));
  // Windows drops trailing dots and spaces, which would leave a different extension on disk than shown.
  while (!out.empty() && (out.back() == U'.' || out.back() == U' ')) out.pop_back();
  if (out.empty()) return std::string(kFallbackName);
  if (isReservedDeviceName(out)) out.insert(out.begin(), U'_');
  return text::EncodeUTF8(out);
}

}  // namespace zem::platform
