#include "main/command_line.h"

#include <gtest/gtest.h>

namespace zem::app {
namespace {

using Mode = CommandLine::Mode;

TEST(CommandLineTest, ModesAndAddresses) {
  struct Case {
    std::vector<std::string_view> args;
    Mode mode;
    std::string host;
    int port;
  } cases[] = {
      {{}, Mode::Window, "127.0.0.1", 7420},
      {{"--serve"}, Mode::Serve, "127.0.0.1", 7420},
      {{"--serve", "--addr", "127.0.0.1:0"}, Mode::Serve, "127.0.0.1", 0},
      {{"--addr=localhost:8080", "--serve"}, Mode::Serve, "localhost", 8080},
      {{"--serve", "--addr", "[::1]:65535"}, Mode::Serve, "[::1]", 65535},
      {{"--serve", "--help"}, Mode::Help, "127.0.0.1", 7420},
      {{"-h"}, Mode::Help, "127.0.0.1", 7420},
      {{"--version", "--bogus"}, Mode::Version, "127.0.0.1", 7420},
  };
  for (const auto& c : cases) {
    auto got = ParseCommandLine(c.args);
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(got->mode, c.mode);
    EXPECT_EQ(got->host, c.host);
    EXPECT_EQ(got->port, c.port);
  }
}

TEST(CommandLineTest, RefusesWhatItCannotUse) {
  std::vector<std::vector<std::string_view>> cases = {
      {"--bogus"},
      {"serve"},
      {"--serve", "--addr"},
      {"--addr", "127.0.0.1:7420"},
      {"--serve", "--addr", "127.0.0.1"},
      {"--serve", "--addr", ":7420"},
      {"--serve", "--addr", "127.0.0.1:"},
      {"--serve", "--addr", "127.0.0.1:65536"},
      {"--serve", "--addr", "127.0.0.1:-1"},
      {"--serve", "--addr", "127.0.0.1:80x"},
      {"--serve", "--addr", "::1:7420"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (auto a : args) joined += std::string(a) + " ";
    EXPECT_FALSE(ParseCommandLine(args).ok()) << joined;
  }
}

}  // namespace
}  // namespace zem::app
