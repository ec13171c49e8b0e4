// The naming of a durable save's temporary files, shared by the platforms' implementations
// (platform/posix/durable_file.cpp, platform/windows/durable_file.cpp).
#include "core/accounts/durable_file.h"

#include <charconv>

namespace zem::accounts::durable_file_detail {
namespace {

#ifdef _WIN32
// Windows accepts both separators, even mixed in one path, so the last of either kind ends the
// folder part.
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

}  // namespace

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  // For "/f" the slash is itself the folder; cutting before it would leave an empty path.
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  // Without a separator npos + 1 wraps to 0, so the whole path is the name.
  return path.substr(path.find_last_of(kSeparators) + 1);
}

// For base "accounts.json", "accounts.json.123.a1B2c3.tmp" gives 123.
std::optional<std::uint64_t> WriterOf(std::string_view name, std::string_view base) {
  if (!name.starts_with(base) || !name.ends_with(kTemporarySuffix)) return std::nullopt;
  name.remove_prefix(base.size());
  name.remove_suffix(kTemporarySuffix.size());
  // What is left is ".PID.XXXXXX".
  if (name.size() < 9 || name.front() != '.' || name[name.size() - 7] != '.') return std::nullopt;
  // The eight characters left out are the two dots and the six random ones: ".123.a1B2c3" has 11,
  // so 3 digits remain. The minimum of 9 above guarantees at least one.
  const std::string_view digits = name.substr(1, name.size() - 8);
  std::uint64_t pid = 0;
  const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // Rejects a number that overflows, one followed by other characters, and 0.
  if (err != std::errc() || end != digits.data() + digits.size() || pid == 0) return std::nullopt;
  return pid;
}

}  // namespace zem::accounts::durable_file_detail
