/*
 * Maps file extensions to media types through tables filled from a fixed list, from a file in the
 * mime.types format, or from both. Extensions read from a file and extensions looked up go through
 * the same normalisation, so they meet in one form. Insertion never overwrites, so the source
 * added first decides an extension. The free function answers from one process-wide table built on
 * first use.
 */
#include "platform/media_types.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "core/common/unicode.h"

namespace zem::platform {

namespace {

// Keys here must be lower case without a dot: they are inserted as written, so a key "PDF" would
// never match a lookup.
constexpr std::pair<const char*, const char*> kBuiltIn[] = {
    {"txt", "text/plain"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"ics", "text/calendar"},
    {"xml", "application/xml"},
    {"json", "application/json"},
    {"js", "text/javascript"},
    {"pdf", "application/pdf"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/vnd.microsoft.icon"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"mp4", "video/mp4"},
    {"eml", "message/rfc822"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
};

// Drops at most one leading dot, then lower-cases: ".Pdf" becomes "pdf" and "." becomes empty.
std::string normalise(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  return text::ToLower(extension);
}

}  // namespace

MediaTypeTable MediaTypeTable::BuiltIn() {
  MediaTypeTable t;
  for (const auto& [ext, type] : kBuiltIn) t.types_.emplace(ext, type);
  return t;
}

const MediaTypeTable& MediaTypeTable::System() {
  static const MediaTypeTable table = [] {
    MediaTypeTable t;
    // A failure is ignored, since the built-in entries then supply the whole table.
    t.AddFile("/etc/mime.types");
    // The built-in entries fill only what the system's table lacks.
    for (const auto& [ext, type] : kBuiltIn) t.types_.emplace(ext, type);
    return t;
  }();
  return table;
}

bool MediaTypeTable::AddFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string type, ext;
    // Blank and comment-only lines have no first word, and a first word without a slash is no
    // type, so the whole line is skipped.
    if (!(words >> type) || type.find('/') == std::string::npos) continue;
    while (words >> ext) types_.emplace(normalise(ext), type);
  }
  return true;
}

std::string MediaTypeTable::Lookup(std::string_view extension) const {
  auto it = types_.find(normalise(extension));
  return it == types_.end() ? std::string() : it->second;
}

std::string MediaTypeForExtension(std::string_view extension) {
  return MediaTypeTable::System().Lookup(extension);
}

}  // namespace zem::platform
