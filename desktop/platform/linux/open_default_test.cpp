#include "platform/linux/open_default.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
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

// Reads the file once it exists, for up to half a minute.
std::optional<std::string> ReadWhenThere(const std::string& path) {
  for (int i = 0; i < 3000; ++i) {
    if (std::ifstream in(path); in) {
      std::stringstream text;
      text << in.rdbuf();
      if (!text.str().empty()) return text.str();
    }
    usleep(10000);
  }
  return std::nullopt;
}

// GLib reads the XDG folders once per process, so this runs in a process of its own whose
// XDG_DATA_HOME and XDG_CONFIG_HOME the ctest entry points at an empty folder, where the test
// registers a stand-in handler. The handler waits for a go-ahead before it records what it got, so a
// call that waited for it would never return.
TEST(OpenDefaultHandlerTest, TheHandlerStartsAndIsNotWaitedFor) {
  const char* data = getenv("XDG_DATA_HOME");
  const char* config = getenv("XDG_CONFIG_HOME");
  if (!getenv("ZEM_TEST_OWN_XDG") || !data || !config) GTEST_SKIP() << "needs XDG folders of its own";
  namespace fs = std::filesystem;
  const std::string root = fs::path(data).parent_path();
  fs::create_directories(std::string(data) + "/applications");
  fs::create_directories(config);
  const std::string handler = root + "/handler.sh";
  std::ofstream(handler) << "#!/bin/sh\n"
                            "while [ ! -e \""
                         << root
                         << "/go\" ]; do sleep 0.05; done\n"
                            "printf %s \"$1\" > \""
                         << root
                         << "/got.tmp\"\n"
                            "mv \""
                         << root << "/got.tmp\" \"" << root << "/got\"\n";
  chmod(handler.c_str(), 0755);
  std::ofstream(std::string(data) + "/applications/zem-test-handler.desktop")
      << "[Desktop Entry]\nType=Application\nName=Stand-in handler\nExec=" << handler
      << " %u\nMimeType=text/plain;x-scheme-handler/zemtest;\n";
  std::ofstream(std::string(config) + "/mimeapps.list")
      << "[Default Applications]\ntext/plain=zem-test-handler.desktop\n"
         "x-scheme-handler/zemtest=zem-test-handler.desktop\n";
  const std::string note = root + "/note.txt";
  std::ofstream(note) << "hello";

  struct Case {
    std::string target, handed;
  };
  const Case cases[] = {
      {"zemtest:inbox/42", "zemtest:inbox/42"}, {note, note},  // GIO hands local files to handlers as paths
  };
  for (const auto& c : cases) {
    fs::remove(root + "/go");
    fs::remove(root + "/got");
    Status opened = OpenWithDefaultHandler(c.target);
    ASSERT_TRUE(opened.ok()) << c.target << ": " << opened.error().message;
    EXPECT_FALSE(fs::exists(root + "/got")) << "the handler ran before it was let go";
    std::ofstream(root + "/go") << "go";
    auto got = ReadWhenThere(root + "/got");
    ASSERT_TRUE(got.has_value()) << c.target << " never reached the handler";
    EXPECT_EQ(*got, c.handed);
  }
}

}  // namespace
}  // namespace zem::platform
