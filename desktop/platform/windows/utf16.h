#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"

// Windows speaks UTF-16; the rest of the program UTF-8.
namespace zem::platform::windows {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The system's message for a Win32 error code, in UTF-8, without the trailing line break.
std::string SystemMessage(unsigned long code);

// "op subject: message" for the calling thread's last Win32 error.
Error LastError(std::string_view op, std::string_view subject);
Error ErrorFromCode(std::string_view op, std::string_view subject, unsigned long code);

}  // namespace zem::platform::windows
