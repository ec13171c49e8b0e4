#include "platform/shell_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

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

Result<std::string> MakeTempFolder(const std::string& parent, std::string_view prefix) {
  std::random_device seed;
  std::mt19937_64 gen(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = parent + "/" + std::string(prefix) + std::to_string(gen() % 10000000000ULL);
    if (mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return Error::Failed("mkdir " + path + ": " + std::strerror(errno));
  }
  return Error::Failed("mkdir " + parent + ": could not find a free name");
}

Status WriteFileOwnerOnly(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Error::Failed("open " + path + ": " + std::strerror(errno));
  // A replaced file keeps its old mode otherwise.
  fchmod(fd, 0600);
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string err = std::strerror(errno);
      close(fd);
      return Error::Failed("write " + path + ": " + err);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (close(fd) != 0) return Error::Failed("close " + path + ": " + std::strerror(errno));
  return OkStatus();
}

}  // namespace zem::platform
