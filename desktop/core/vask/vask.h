#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <re2/re2.h>

#include "core/common/result.h"

// Meeting links: the base URL, "/", and a code of lower-case letters in groups of 3, 4 and 3
// (abc-defg-hij); and the "Join with Vask: " line that carries the link in an event's notes.
namespace zem::vask {

inline constexpr std::string_view kJoinPrefix = "Join with Vask: ";

// Fills the buffer with secure random bytes; false when the source cannot deliver.
using RandomBytes = std::function<bool(unsigned char* out, size_t n)>;

// Link rules for one base URL (an https origin without a trailing slash).
class VaskLinks {
 public:
  explicit VaskLinks(std::string baseURL);

  // A new link with a code drawn uniformly from the random source; an error when the source fails.
  Result<std::string> NewLink(const RandomBytes& random) const;
  bool IsLink(std::string_view text) const;
  std::string Description(std::string_view notes, std::string_view location) const;

 private:
  std::string base_;
  RE2 pattern_;
};

// The links of this build (zem::build::kMeetingBaseURL), drawn from OpenSSL's RAND_bytes. When
// RAND_bytes fails the result is an ErrorKind::Failed error whose text can be shown as it is; no
// link is ever made from a weaker source.
Result<std::string> NewVaskLink();
// True when the text, trimmed of white space, is exactly a meeting link.
bool IsVaskLink(std::string_view text);
// The notes with exactly one join line, last, for a location that is a meeting link; without
// any join line when it is not.
std::string VaskDescription(std::string_view notes, std::string_view location);

// Tab, line feed, carriage return and blank only.
bool isSpace(char c);
std::string trimEnd(std::string_view s);

}  // namespace zem::vask
