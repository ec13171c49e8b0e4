#pragma once

#include <string_view>

namespace zem::people {

// The picture type that the bytes' signature shows (ICO, BMP, GIF, WebP, PNG or JPEG, as the MIME
// Sniffing standard matches them); empty for anything else.
std::string_view SniffImageType(std::string_view bytes);

}  // namespace zem::people
