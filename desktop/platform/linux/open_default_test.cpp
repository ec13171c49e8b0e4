#include "platform/linux/open_default.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace zem::platform {
namespace {

TEST(OpenDefaultTest, TargetsBecomeURIsTheHandlersUnderstand) {
  struct Case {
    std::string_view input;
    std::optional<std::string_view> uri;  // none: refused
  };
  const Case cases[] = {
      {"https://zem.example/help?a=1#top", "https://zem.example/help?a=1#top"},
      {"mailto:ann@zem.example", "mailto:ann@zem.example"},
      {"/tmp/report.pdf", "file:///tmp/report.pdf"},
      {"/tmp/Q1 report #2.pdf", "file:///tmp/Q1%20report%20%232.pdf"},
      {"/tmp/r\xc3\xa9sum\xc3\xa9.pdf", "file:///tmp/r%C3%A9sum%C3%A9.pdf"},
      {"", std::nullopt},
      {"report.pdf", std::nullopt},
      {"../report.pdf", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = DefaultHandlerURI(c.input);
    if (c.uri) {
      ASSERT_TRUE(got.ok()) << c.input << ": " << got.error().message;
      EXPECT_EQ(*got, *c.uri) << c.input;
    } else {
      EXPECT_FALSE(got.ok()) << c.input << " became " << *got;
    }
  }
}

TEST(OpenDefaultTest, WhatNothingHandlesFailsAtOnce) {
  EXPECT_FALSE(OpenWithDefaultHandler("relative/notes.txt").ok());
  EXPECT_FALSE(OpenWithDefaultHandler("zem-no-such-scheme:nothing").ok());
}

}  // namespace
}  // namespace zem::platform
