/*
 * Checks how the inline scripts of an HTML page become allowed sources in a content security
 * policy. The tests follow the steps in turn: the source built from one script's text, the choice
 * of scripts in a page, and the policy with the sources filled in.
 */
#include "frontend/page_scripts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zem::frontend {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(PageScripts, AScriptIsAllowedByTheBase64OfItsSHA256) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
      {"abc", "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='"},
      {"alert('Hello, world.');", "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='"},
  };
  for (const auto& [script, source] : cases) EXPECT_EQ(ScriptHashSource(script), source) << script;
}

TEST(PageScripts, OnlyScriptsWithoutASourceAreInline) {
  const std::string_view page =
      R"(<html><head><script src="/_next/a.js" async=""></script><script>one()</script></head>)"
      R"(<body><script id="__data">{"x":1}</script><script></script><script src="/b.js"></script></body>)";
  // The empty inline script still counts and gives an empty string, while an unclosed one, below,
  // gives nothing.
  EXPECT_THAT(InlineScripts(page), ElementsAre("one()", R"({"x":1})", ""));
  EXPECT_THAT(InlineScripts("<p>no scripts</p>"), IsEmpty());
  EXPECT_THAT(InlineScripts("<script>never closed"), IsEmpty());
}

TEST(PageScripts, ThePolicyListsTheSourcesInPlaceOfTheMarker) {
  const std::string policy = PolicyWithScripts({"'sha256-b'", "'sha256-a'"});
  // The sources go in as b, a and come out as a, b, so the policy text does not follow the order
  // they were given in.
  EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'; style-src"))
      << policy;
  EXPECT_EQ(policy.find("SCRIPT_HASHES"), std::string::npos);
}

}  // namespace
}  // namespace zem::frontend
