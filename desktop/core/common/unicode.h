#pragma once

#include <string>
#include <string_view>
#include <vector>

// UTF-8 text helpers with Unicode meanings: white space, simple case mapping and word splitting.
namespace zem::text {

inline constexpr char32_t kReplacementChar = U'\uFFFD';

// Decodes UTF-8; each byte that does not start a valid sequence becomes U+FFFD.
std::u32string DecodeUTF8(std::string_view s);
void AppendUTF8(std::string& out, char32_t c);
std::string EncodeUTF8(std::u32string_view s);

// Unicode white space: tab, LF, VT, FF, CR, space, U+0085, U+00A0 and the space separators.
bool IsSpace(char32_t c);

// Removes Unicode white space from both ends.
std::string_view TrimSpace(std::string_view s);
std::string_view TrimLeftSpace(std::string_view s);
std::string_view TrimRightSpace(std::string_view s);
bool IsBlank(std::string_view s);

// Unicode simple case mapping, code point by code point.
char32_t ToLower(char32_t c);
char32_t ToUpper(char32_t c);
std::string ToLower(std::string_view s);

// The text with its first code point upper-cased and the rest unchanged.
std::string CapitalizeFirst(std::string_view s);

// Maximal runs of non-white-space characters.
std::vector<std::string_view> Fields(std::string_view s);

}  // namespace zem::text
