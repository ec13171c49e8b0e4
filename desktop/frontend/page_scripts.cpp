/*
 * Finds a page's inline scripts, turns each body into a hash source and writes the sources into
 * the policy template. The hash has to match the one the browser computes over the script's text,
 * so bodies are passed on untrimmed.
 */
#include "frontend/page_scripts.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "frontend/page_policy.h"

namespace zem::frontend {

std::string ScriptHashSource(std::string_view script) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(script.data()), script.size(), digest);
  // Base64 writes 4 characters for every 3 bytes begun: 32 bytes give 4 * 11 = 44, plus one for
  // the terminating zero, which n does not count.
  unsigned char base64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64), static_cast<size_t>(n)) + "'";
}

// The returned views point into html, so that text must outlive them.
std::vector<std::string_view> InlineScripts(std::string_view html) {
  std::vector<std::string_view> out;
  for (size_t at = html.find("<script"); at != std::string_view::npos; at = html.find("<script", at)) {
    const size_t open_end = html.find('>', at);
    if (open_end == std::string_view::npos) break;
    const std::string_view tag = html.substr(at, open_end - at);
    const size_t close = html.find("</script>", open_end);
    if (close == std::string_view::npos) break;
    if (tag.find(" src=") == std::string_view::npos)
      out.push_back(html.substr(open_end + 1, close - open_end - 1));
    // Resuming at the closing tag keeps a "<script" inside a body from being taken for an element.
    at = close;
  }
  return out;
}

std::string PolicyWithScripts(const std::set<std::string>& sources) {
  std::string joined;
  // The set is sorted and free of duplicates, so the same scripts give the same policy whatever
  // order they were found in.
  for (const auto& s : sources) joined += (joined.empty() ? "" : " ") + s;
  std::string policy(kPagePolicyTemplate);
  const std::string_view marker = "SCRIPT_HASHES";
  policy.replace(policy.find(marker), marker.size(), joined);
  return policy;
}

}  // namespace zem::frontend
