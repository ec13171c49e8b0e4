/*
 * Converts between UTF-8 and code points and builds trimming, case mapping and word splitting on
 * top. Most functions walk the text through one decoder, which turns each undecodable byte into a
 * replacement character and goes on. The functions that return string views point into the
 * caller's text, which must outlive them.
 */
#include "core/common/unicode.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#include <wctype.h>
#endif

namespace zem::text {
namespace {

#ifdef _WIN32
// The invariant locale's simple case mapping, on the code point as UTF-16 (a surrogate pair past U+FFFF).
char32_t mapCase(char32_t c, DWORD how) {
  // Surrogates and values past the Unicode range have no valid UTF-16 form, so they come back
  // unchanged.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
  wchar_t in[2];
  int n = 1;
  if (c < 0x10000) {
    in[0] = static_cast<wchar_t>(c);
  } else {
    // U+10428 leaves 0x428 after the subtraction: the high bits give 0xD801 and the low ten give
    // 0xDC28.
    in[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    in[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    n = 2;
  }
  wchar_t out[2];
  // A failed call returns 0, and that or a mapping of another length leaves the character as it
  // was.
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, how, in, n, out, 2, nullptr, nullptr, 0) != n) return c;
  if (n == 1) return out[0];
  return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) +
         (static_cast<char32_t>(out[1]) - 0xDC00);
}
#else
// glibc's C.UTF-8 carries the Unicode case tables whatever the process locale says.
locale_t unicodeLocale() {
  // Created once, on the first call, and kept for the life of the process.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}
#endif

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t sequenceLength(std::string_view s, size_t i, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  size_t n;
  char32_t c;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  // The minimum refuses overlong forms: C0 80 would decode to 0, which needs only one byte.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return n;
}

// Calls f(code point, byte offset, byte length) for each character.
template <class F>
void eachRune(std::string_view s, F&& f) {
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n = sequenceLength(s, i, c);
    // Stepping a single byte lets decoding resume at the next one. A replacement character really
    // present in the text is three bytes long, so callers recognise invalid input by a length of
    // 1.
    if (n == 0) {
      c = kReplacementChar;
      n = 1;
    }
    // The callback returns false to stop the walk early.
    if (!f(c, i, n)) return;
    i += n;
  }
}

}  // namespace

std::u32string DecodeUTF8(std::string_view s) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is always enough room.
  out.reserve(s.size());
  eachRune(s, [&](char32_t c, size_t, size_t) {
    out.push_back(c);
    return true;
  });
  return out;
}

void AppendUTF8(std::string& out, char32_t c) {
  // Replacing what cannot be encoded keeps the appended bytes valid UTF-8. For example, U+00E9
  // takes the two-byte branch and becomes C3 A9.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string EncodeUTF8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUTF8(out, c);
  return out;
}

bool IsSpace(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view TrimLeftSpace(std::string_view s) {
  // Stays at the end when every character is a space, which gives an empty view.
  size_t start = s.size();
  eachRune(s, [&](char32_t c, size_t at, size_t) {
    if (IsSpace(c)) return true;
    start = at;
    return false;
  });
  return s.substr(start);
}

std::string_view TrimRightSpace(std::string_view s) {
  // Walk back from the end so the cost depends on the trailing space, not the text's length.
  size_t end = s.size();
  while (end > 0) {
    // Steps back over at most three continuation bytes to find where the last character starts.
    // For "a" followed by E3 80 80, start goes from 3 to 1, the bytes decode to U+3000, and end
    // becomes 1.
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    char32_t c;
    // The sequence must fill the whole stretch up to end. In "a" followed by a stray 80, start
    // lands on the "a", whose length 1 is not 2, so the stray byte is kept.
    if (sequenceLength(s, start, c) != end - start) return s.substr(0, end);  // invalid bytes are not space
    if (!IsSpace(c)) return s.substr(0, end);
    end = start;
  }
  return s.substr(0, 0);
}

std::string_view TrimSpace(std::string_view s) {
  // Plain ASCII ends (the common case) are settled without decoding.
  const auto asciiSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && asciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && asciiSpace(s.back())) s.remove_suffix(1);
  // With ASCII at both ends, neither is a space any more, and a wider Unicode space would begin
  // and end with bytes of 0x80 or more.
  if (s.empty() ||
      (static_cast<unsigned char>(s.front()) < 0x80 && static_cast<unsigned char>(s.back()) < 0x80)) {
    return s;
  }
  return TrimRightSpace(TrimLeftSpace(s));
}

bool IsBlank(std::string_view s) {
  return TrimLeftSpace(s).empty();
}

char32_t ToLower(char32_t c) {
  // ASCII is mapped directly, without a call to the platform's tables.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
#ifdef _WIN32
  return mapCase(c, LCMAP_LOWERCASE);
#else
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicodeLocale()));
#endif
}

char32_t ToUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
#ifdef _WIN32
  return mapCase(c, LCMAP_UPPERCASE);
#else
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicodeLocale()));
#endif
}

std::string ToLower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  eachRune(s, [&](char32_t c, size_t at, size_t n) {
    if (c == kReplacementChar && n == 1) {
      out.append(s.substr(at, n));  // keep invalid bytes as they were
    } else {
      AppendUTF8(out, ToLower(c));
    }
    return true;
  });
  return out;
}

std::string CapitalizeFirst(std::string_view s) {
  if (s.empty()) return {};
  std::string out;
  eachRune(s, [&](char32_t c, size_t, size_t n) {
    // Text that starts with an invalid byte is returned whole and unchanged.
    if (c == kReplacementChar && n == 1) {
      out = std::string(s);
    } else {
      AppendUTF8(out, ToUpper(c));
      // n is the first character's length in the input, so the rest is right even if the capital
      // takes a different number of bytes.
      out.append(s.substr(n));
    }
    return false;
  });
  return out;
}

std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> out;
  // npos means that no field is open. In " ab  c" the field opens at 1, closes at 3 as "ab", the
  // second space adds nothing, and "c" opens at 5.
  size_t start = std::string_view::npos;
  eachRune(s, [&](char32_t c, size_t at, size_t) {
    if (IsSpace(c)) {
      if (start != std::string_view::npos) out.push_back(s.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
    return true;
  });
  // A field that runs to the end of the text has no space after it to close it.
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

}  // namespace zem::text
