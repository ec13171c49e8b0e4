#pragma once

#include <string>
#include <string_view>

namespace zem::frontend {

// The Content-Security-Policy the interface's own files are served with, in the window and in serve mode
// alike. The page may run only the scripts the program carries (its inline ones by their hashes, filled in
// where SCRIPT_HASHES stands when the interface is embedded) and talk only to where it came from; images may
// come from mail. No other page may frame it.
inline constexpr std::string_view kPagePolicyTemplate =
    "default-src 'self'; script-src 'self' SCRIPT_HASHES; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: http: https:; font-src 'self' data:; connect-src 'self'; object-src 'none'; "
    "base-uri 'self'; form-action 'none'; frame-ancestors 'none'";

// The policy with the embedded pages' inline scripts allowed by hash (in the generated assets source).
std::string_view PagePolicy();

}  // namespace zem::frontend
