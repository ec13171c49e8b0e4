#pragma once

#include <string>
#include <string_view>

namespace zem::text {

// Readable plain text of an HTML message body: scripts, styles and the head dropped, line breaks
// kept where block elements end, tags removed, a few common entities decoded.
std::string PlainText(std::string_view html);

}  // namespace zem::text
