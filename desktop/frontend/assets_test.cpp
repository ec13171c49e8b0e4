#include "frontend/assets.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>
#include <vector>

#include "frontend/page_policy.h"
#include "frontend/page_scripts.h"

namespace zem::frontend {
namespace {

// The paths the index page names in the first group of `pattern`, in order.
std::vector<std::string> PathsThePageNames(const RE2& pattern) {
  const Asset* index = FindAsset("/index.html");
  if (index == nullptr) return {};
  re2::StringPiece input(index->data.data(), index->data.size());
  std::vector<std::string> paths;
  std::string path;
  while (RE2::FindAndConsume(&input, pattern, &path)) paths.push_back(path);
  return paths;
}

TEST(FrontendAssets, IndexPageIsEmbeddedUnderBothPaths) {
  const Asset* index = FindAsset("/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->content_type, "text/html; charset=utf-8");
  EXPECT_NE(index->data.find("<title>Zem Mail</title>"), std::string_view::npos);
  EXPECT_EQ(FindAsset("/"), index);
}

// The page's inline scripts run under the policy only if each one's hash is in it; nothing else inline runs.
TEST(FrontendAssets, ThePolicyAllowsEachInlineScriptOfThePageByItsHash) {
  const Asset* index = FindAsset("/index.html");
  ASSERT_NE(index, nullptr);
  const std::string policy(PagePolicy());
  std::string script_src;
  ASSERT_TRUE(RE2::PartialMatch(policy, "script-src ([^;]*);", &script_src)) << policy;
  EXPECT_EQ(script_src.find("unsafe-inline"), std::string::npos) << script_src;
  EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);

  re2::StringPiece input(index->data.data(), index->data.size());
  const RE2 inline_script("(?s)<script(?: id=\"[^\"]*\")?>(.*?)</script>");
  std::string body;
  int scripts = 0;
  while (RE2::FindAndConsume(&input, inline_script, &body)) {
    const std::string source = ScriptHashSource(body);
    EXPECT_NE(script_src.find(source), std::string::npos) << "no hash for: " << body.substr(0, 80);
    ++scripts;
  }
  EXPECT_GT(scripts, 0);
}

TEST(FrontendAssets, UnknownPathsAreMissing) {
  EXPECT_EQ(FindAsset(""), nullptr);
  EXPECT_EQ(FindAsset("/nope.js"), nullptr);
  EXPECT_EQ(FindAsset("index.html"), nullptr);
  EXPECT_EQ(FindAsset("/index.html/"), nullptr);
}

// Every script and style sheet the page names must be there, byte for byte non-empty, with its type.
TEST(FrontendAssets, EveryFileThePageNamesIsEmbedded) {
  ASSERT_NE(FindAsset("/index.html"), nullptr);
  int scripts = 0;
  int styles = 0;
  for (const std::string& path : PathsThePageNames(RE2("(?:src|href)=\"(/_next/[^\"?#]+)\""))) {
    const Asset* asset = FindAsset(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_FALSE(asset->data.empty()) << path;
    if (path.ends_with(".js")) {
      ++scripts;
      EXPECT_EQ(asset->content_type, "text/javascript; charset=utf-8") << path;
    } else if (path.ends_with(".css")) {
      ++styles;
      EXPECT_EQ(asset->content_type, "text/css; charset=utf-8") << path;
    }
  }
  EXPECT_GT(scripts, 0);
  EXPECT_GE(styles, 1);
}

// The scripts the page runs at start are compiled while they stream in, not module by module on first use.
TEST(FrontendAssets, StartupScriptsAreMarkedForEagerCompilation) {
  ASSERT_NE(FindAsset("/index.html"), nullptr);
  int scripts = 0;
  for (const std::string& path :
       PathsThePageNames(RE2("<script src=\"(/_next/[^\"?#]+\\.js)\" async=\"\""))) {
    const Asset* asset = FindAsset(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_TRUE(asset->data.starts_with("//# allFunctionsCalledOnLoad\n")) << path;
    ++scripts;
  }
  EXPECT_GT(scripts, 0);
}

TEST(FrontendAssets, IconIsAPicture) {
  const Asset* icon = FindAsset("/icon.png");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->content_type, "image/png");
  EXPECT_EQ(icon->data.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
}  // namespace zem::frontend
