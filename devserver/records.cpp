/*
 * Rewords a decoder's complaint for the sender of a request: the path is cut down to its last key
 * and the reason is looked up in a table of wordings. Text without a colon, or with a reason the
 * table lacks, comes back unchanged.
 */
#include "devserver/records.h"

#include <array>
#include <string>

namespace zem::devserver {

namespace {

struct Wording {
  std::string_view reason;  // how the decoder's reason starts
  std::string_view one;     // for a key's value
  std::string_view many;    // for an element of a key's list
};

constexpr std::array<Wording, 7> kWordings = {{
    {"expected a string", "a string", "strings"},
    {"expected a boolean", "true or false", "booleans"},
    {"expected an integer", "a whole number", "whole numbers"},
    {"expected a number", "a number", "numbers"},
    {"expected an array", "a list", "lists"},
    {"expected an object", "an object", "objects"},
    {"expected a time string", "an RFC 3339 time", "RFC 3339 times"},
}};

}  // namespace

std::string RefusalText(std::string_view decoder_error) {
  // The decoder writes "path: reason", the path as in attachments[0].filename.
  const auto colon = decoder_error.find(": ");
  if (colon == std::string_view::npos) return std::string(decoder_error);
  std::string_view key = decoder_error.substr(0, colon);
  const std::string_view why = decoder_error.substr(colon + 2);
  const bool element = key.ends_with(']');
  // The index goes first, so to[1] becomes to and the complaint is about the list.
  // attachments[0].filename does not end in a bracket, so it only loses everything up to the dot.
  if (element) key = key.substr(0, key.rfind('['));
  if (auto dot = key.rfind('.'); dot != std::string_view::npos) key = key.substr(dot + 1);
  const std::string quoted = "\"" + std::string(key) + "\" must be ";
  std::string_view words;
  for (const auto& w : kWordings) {
    if (why.starts_with(w.reason)) words = element ? w.many : w.one;
  }
  // This reason is searched for anywhere in the text, not just at the start. The time wording is
  // taken with back(), so it has to stay the last entry of kWordings.
  if (words.empty() && why.find("is not an RFC 3339 time") != std::string_view::npos) {
    words = element ? kWordings.back().many : kWordings.back().one;
  }
  if (words.empty()) return std::string(decoder_error);
  return element ? quoted + "a list of " + std::string(words) : quoted + std::string(words);
}

}  // namespace zem::devserver
