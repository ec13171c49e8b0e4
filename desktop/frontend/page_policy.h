#pragma once

#include <string_view>

namespace zem::frontend {

// The Content-Security-Policy the interface's own files are served with, in the window and in serve mode
// alike. The page may load only what the program itself carries and talk only to where it came from;
// images may come from mail. No other page may frame it.
inline constexpr std::string_view kPagePolicy =
    "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https:; font-src 'self' data:; connect-src 'self'; object-src 'none'; "
    "base-uri 'self'; form-action 'none'; frame-ancestors 'none'";

}  // namespace zem::frontend
