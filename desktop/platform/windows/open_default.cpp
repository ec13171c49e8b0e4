#include "platform/open_default.h"

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "platform/windows/utf16.h"

namespace zem::platform {
namespace {

// A URL has a scheme of two or more letters; "C:" is a drive.
bool hasScheme(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
  });
}

bool isAbsolutePath(std::string_view text) {
  const bool drive = text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
  const bool unc =
      text.size() >= 2 && (text[0] == '\\' || text[0] == '/') && (text[1] == '\\' || text[1] == '/');
  return drive || unc;
}

}  // namespace

Status OpenWithDefaultHandler(std::string_view url_or_path) {
  if (url_or_path.empty()) return Error::Failed("nothing to open");
  std::string target(url_or_path);
  if (!hasScheme(target)) {
    if (!isAbsolutePath(target)) return Error::Failed("not an absolute path: " + target);
    std::replace(target.begin(), target.end(), '/', '\\');
  }
  // The shell's handlers may use COM; a thread that has none yet gets it for the call.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring wide = windows::Widen(target);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No dialogs from the shell, and back once the launch is handed over, so a worker thread can call it.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool ok = ShellExecuteExW(&info) != 0;
  const DWORD code = GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (!ok) return windows::ErrorFromCode("open", target, code);
  return OkStatus();
}

}  // namespace zem::platform
