/*
 * Runs the directory and host name lookups, the directory ones under controlled environment
 * variables. Those changes go through ScopedEnv, so the process has its old values back once the
 * test, or one row of its table, is done.
 */
#include "platform/user_dirs.h"

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace zem::platform {
namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class ScopedEnv {
 public:
  void Set(const char* name, std::optional<std::string> value) {
    // Only the first change of a name saves its value, so a test that sets TMPDIR three times
    // still restores the one from before it. An unset variable is saved as none, so that it is
    // unset again rather than left empty.
    if (!saved_.contains(name)) {
      const char* old = getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UserDirsTest, ConfigDirFollowsXDGThenHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::optional<std::string> want;  // none: an error
  } cases[] = {
      {"/x/config", "/home/u", "/x/config"},      {"relative/config", "/home/u", "/home/u/.config"},
      {"", "/home/u", "/home/u/.config"},         {std::nullopt, "/home/u", "/home/u/.config"},
      {std::nullopt, std::nullopt, std::nullopt}, {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Created inside the loop so that each row starts from the original environment and a failed
    // ASSERT, which returns from the test, still restores it.
    ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", c.xdg);
    env.Set("HOME", c.home);
    auto got = UserConfigDir();
    SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
    if (c.want) {
      ASSERT_TRUE(got.ok());
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_FALSE(got.ok());
    }
  }
}

TEST(UserDirsTest, TempDirFollowsTMPDIR) {
  ScopedEnv env;
  env.Set("TMPDIR", "/var/tmp/zem");
  EXPECT_EQ(TempDir(), "/var/tmp/zem");
  env.Set("TMPDIR", "");
  EXPECT_EQ(TempDir(), "/tmp");
  env.Set("TMPDIR", std::nullopt);
  EXPECT_EQ(TempDir(), "/tmp");
}

TEST(UserDirsTest, HostNameIsKnown) {
  auto name = HostName();
  ASSERT_TRUE(name.ok());
  EXPECT_FALSE(name->empty());
}

}  // namespace
}  // namespace zem::platform
