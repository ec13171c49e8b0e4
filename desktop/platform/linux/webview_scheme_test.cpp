/*
 * Checks which URIs count as the interface and which embedded file each one yields, using a small
 * in-memory table in place of the program's files.
 */
#include "platform/linux/webview_scheme.h"

#include <gmock/gmock.h>

#include <map>

namespace zem::platform {
namespace {

TEST(AppSchemeTest, FindsEmbeddedFilesByURI) {
  // std::less<> lets find take a string_view without building a string.
  const std::map<std::string, std::string, std::less<>> carried = {{"index.html", "<html>"},
                                                                   {"_next/static/app.js", "js"},
                                                                   {"mail/index.html", "mail"},
                                                                   {"a b.txt", "sp"}};
  EmbeddedFiles files = [&carried](std::string_view path) -> std::optional<EmbeddedFile> {
    auto it = carried.find(path);
    if (it == carried.end()) return std::nullopt;
    // The returned view points into carried, which outlives each lookup here.
    return EmbeddedFile{it->second, "text/plain"};
  };
  struct Case {
    const char* uri;
    std::optional<std::string> body;
  };
  const Case cases[] = {
      {"zem://app/", "<html>"},
      {"zem://app", "<html>"},
      {"zem://app/index.html", "<html>"},
      {"zem://app/_next/static/app.js?v=3#x", "js"},
      {"zem://app/mail/", "mail"},
      {"zem://app/a%20b.txt", "sp"},
      {"zem://app/missing.js", std::nullopt},
      {"zem://app/_next/../index.html", std::nullopt},
      {"zem://app/./index.html", std::nullopt},
      {"zem://other/index.html", std::nullopt},
      {"zem://application/index.html", std::nullopt},
      {"https://app/index.html", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    auto found = FindAppFile(c.uri, files);
    // Ends the test on a mismatch, so c.body holds a value wherever it is read below.
    ASSERT_EQ(found.has_value(), c.body.has_value());
    if (found) {
      EXPECT_EQ(found->data, *c.body);
    }
  }
}

TEST(AppSchemeTest, OnlyTheInterfaceIsTheApp) {
  struct Case {
    const char* uri;
    bool app;
  };
  const Case cases[] = {
      {"zem://app/", true},       {"zem://app/mail?x=1", true},
      {"zem://app", true},        {"zem://apps/", false},
      {"zem://app.evil/", false}, {"https://zem.example/", false},
      {"about:blank", false},     {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAppURI(c.uri), c.app) << c.uri;
}

}  // namespace
}  // namespace zem::platform
