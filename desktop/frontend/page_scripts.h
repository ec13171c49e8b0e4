#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

// The page's inline scripts and the policy that lets exactly them run: the embedding tool fills the policy
// from the exported pages, and the tests check the embedded page against it.
//
//   std::set<std::string> sources;
//   for (std::string_view script : InlineScripts(html)) sources.insert(ScriptHashSource(script));
//   std::string policy = PolicyWithScripts(sources);
namespace zem::frontend {

// The policy source that allows one inline script: 'sha256-' and the Base64 of the SHA-256 of its body.
std::string ScriptHashSource(std::string_view script);

// The bodies of the page's inline <script> elements, those without a src, in order. The export writes
// plain lower-case tags, and a script body never holds "</script>".
std::vector<std::string_view> InlineScripts(std::string_view html);

// The page policy with `sources` where SCRIPT_HASHES stands, separated by blanks.
std::string PolicyWithScripts(const std::set<std::string>& sources);

}  // namespace zem::frontend
