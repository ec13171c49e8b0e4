#include "platform/user_dirs.h"

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/windows/utf16.h"

namespace zem::platform {

using windows::Narrow;

// %APPDATA%: the roaming application data folder, where Linux has $XDG_CONFIG_HOME.
Result<std::string> UserConfigDir() {
  wchar_t* path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path);
  if (FAILED(hr)) {
    CoTaskMemFree(path);
    return windows::ErrorFromCode("find", "the application data folder", static_cast<unsigned long>(hr));
  }
  std::string out = Narrow(path);
  CoTaskMemFree(path);
  return out;
}

// %TMP%, %TEMP% or the profile's own, without the trailing separator.
std::string TempDir() {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  std::string out =
      n > 0 && n <= MAX_PATH ? Narrow(std::wstring_view(buf, n)) : std::string("C:\\Windows\\Temp");
  while (out.size() > 3 && (out.back() == '\\' || out.back() == '/')) out.pop_back();
  return out;
}

Result<std::string> HostName() {
  wchar_t buf[256];
  DWORD size = 256;
  if (!GetComputerNameExW(ComputerNameDnsHostname, buf, &size)) return windows::LastError("host name", "");
  return Narrow(std::wstring_view(buf, size));
}

}  // namespace zem::platform
