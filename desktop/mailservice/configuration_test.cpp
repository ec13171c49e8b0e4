/*
 * Runs the device name through a table of host names, with a function standing in for the
 * platform's lookup, so the results do not depend on the computer that runs the test.
 */
#include "mailservice/configuration.h"

#include <gtest/gtest.h>

namespace zem::mailservice {
namespace {

TEST(ConfigurationTest, DeviceNameDropsLocalAndFallsBackWithoutAHostName) {
  struct Case {
    // A Result, so that a row can also stand for a lookup that fails.
    Result<std::string> host;
    std::string want;
  };
  const Case cases[] = {
      {std::string("desk.local"), "Zem Mail on desk"},
      {std::string(".local"), "Zem Mail for desktop"},
      {std::string("local"), "Zem Mail on local"},
      {std::string("desk.LOCAL"), "Zem Mail on desk.LOCAL"},
      {std::string("x.local"), "Zem Mail on x"},
      {std::string(""), "Zem Mail for desktop"},
      {Error::Failed("no host"), "Zem Mail for desktop"},
  };
  for (const auto& c : cases) {
    Configuration config([&c] { return c.host; });
    EXPECT_EQ(config.deviceName(), c.want);
  }
}

}  // namespace
}  // namespace zem::mailservice
