/*
 * Makes temporary folders and writes files that only their owner may open. Both functions first
 * build an OwnerOnlySecurity and pass it to the call that creates the object, so a new folder or
 * file never exists with inherited permissions. Failures come back as an Error built from the
 * thread's last Win32 code, which has to be read before another call changes it.
 */
#include "platform/shell_files.h"

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <random>

#include "platform/windows/owner_only.h"
#include "platform/windows/utf16.h"

namespace zem::platform {

using windows::LastError;
using windows::Widen;

Result<std::string> MakeTempFolder(const std::string& parent, std::string_view prefix) {
  auto security = windows::OwnerOnlySecurity::Make();
  if (!security.ok()) return std::move(security).error();
  std::random_device seed;
  std::mt19937_64 gen(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The remainder gives one to ten digits without padding: 10000000042 becomes "42".
    std::string path = parent + "\\" + std::string(prefix) + std::to_string(gen() % 10000000000ULL);
    if (CreateDirectoryW(Widen(path).c_str(), security->attributes())) return path;
    // Only a taken name is worth another draw. A missing parent, for instance, would fail all 100
    // times, so it is reported at once.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return LastError("mkdir", path);
  }
  return Error::Failed("mkdir " + parent + ": could not find a free name");
}

Status WriteFileOwnerOnly(const std::string& path, std::string_view bytes) {
  auto security = windows::OwnerOnlySecurity::Make();
  if (!security.ok()) return std::move(security).error();
  const std::wstring wide = Widen(path);
  const auto create = [&](DWORD disposition) {
    return CreateFileW(wide.c_str(), GENERIC_WRITE | WRITE_DAC, 0, security->attributes(), disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  // A new file takes the owner-only permissions as it is made; an earlier one is removed first, since
  // it would keep its own.
  HANDLE file = create(CREATE_NEW);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && DeleteFileW(wide.c_str())) {
    file = create(CREATE_NEW);
  }
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    // Still there (open in another program): replace its contents and then its permissions.
    file = create(TRUNCATE_EXISTING);
    if (file != INVALID_HANDLE_VALUE) {
      SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                      nullptr, nullptr, security->dacl(), nullptr);
    }
  }
  if (file == INVALID_HANDLE_VALUE) return LastError("open", path);
  // Empty input skips the loop and leaves an empty file.
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so one call gets at most 1 GiB: 2.5 GiB goes out as 1, 1 and
    // 0.5.
    const auto chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      // Built before CloseHandle, which could replace the last error.
      Error err = LastError("write", path);
      CloseHandle(file);
      return err;
    }
    bytes.remove_prefix(written);
  }
  if (!CloseHandle(file)) return LastError("close", path);
  return OkStatus();
}

}  // namespace zem::platform
