/*
 * Converts text between UTF-8 and UTF-16 and turns Win32 codes into Error values. LastError takes
 * the thread's code and passes it to ErrorFromCode, which appends the text from SystemMessage.
 */
#include "platform/windows/utf16.h"

#include <windows.h>

namespace zem::platform::windows {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call only measures, the second fills. With an explicit length no terminator is
  // counted: "é" is 2 bytes here and 1 unit in the result.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::string SystemMessage(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A code the system has no text for, say 99999, reads "error 99999".
  std::string out = n ? Narrow(std::wstring_view(text, n)) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  // System messages usually end in a full stop and line break, which would spoil a longer line.
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  return out;
}

Error ErrorFromCode(std::string_view op, std::string_view subject, unsigned long code) {
  std::string text(op);
  // Without a subject the text is "host name: …", with no stray space.
  if (!subject.empty()) {
    text += ' ';
    text += subject;
  }
  text += ": ";
  text += SystemMessage(code);
  return Error::Failed(std::move(text));
}

Error LastError(std::string_view op, std::string_view subject) {
  return ErrorFromCode(op, subject, GetLastError());
}

}  // namespace zem::platform::windows
