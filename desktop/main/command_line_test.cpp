/*
 * Checks ParseCommandLine with two tables of arguments: lines it must accept, with the fields of
 * the result, and lines it must refuse. ParseAddress and ParseSize are reached only through it, so
 * their edge values are in these tables too.
 */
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
    // Rows that leave these out expect 0, which keeps the window's own size.
    int width = 0, height = 0;
  } cases[] = {
      {{}, Mode::Window, "127.0.0.1", 7420},
      {{"--size", "1600x1000"}, Mode::Window, "127.0.0.1", 7420, 1600, 1000},
      {{"--size=900x560"}, Mode::Window, "127.0.0.1", 7420, 900, 560},
      {{"--serve"}, Mode::Serve, "127.0.0.1", 7420},
      {{"--serve", "--addr", "127.0.0.1:0"}, Mode::Serve, "127.0.0.1", 0},
      {{"--addr=localhost:8080", "--serve"}, Mode::Serve, "localhost", 8080},
      {{"--serve", "--addr", "[::1]:65535"}, Mode::Serve, "[::1]", 65535},
      {{"--serve", "--help"}, Mode::Help, "127.0.0.1", 7420},
      {{"-h"}, Mode::Help, "127.0.0.1", 7420},
      {{"--version", "--bogus"}, Mode::Version, "127.0.0.1", 7420},
  };
  // 65535 and 900x560 are the last values allowed, the --serve --help row shows help winning over
  // a mode already seen, and --version --bogus passes because nothing after --version is read.
  for (const auto& c : cases) {
    auto got = ParseCommandLine(c.args);
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(got->mode, c.mode);
    EXPECT_EQ(got->host, c.host);
    EXPECT_EQ(got->port, c.port);
    EXPECT_EQ(got->width, c.width);
    EXPECT_EQ(got->height, c.height);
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
      {"--size"},
      {"--size", "1600"},
      {"--size", "1600x"},
      {"--size", "x1000"},
      {"--size", "899x1000"},
      {"--size", "1600x559"},
      {"--size", "1600x1000x2"},
      {"--size", "99999x1000"},
      {"--sizes=1600x1000"},
      {"--serve", "--size", "1600x1000"},
  };
  // 65536, 899 and 559 each lie one step outside a limit. Only the refusal is checked, not the
  // message.
  for (const auto& args : cases) {
    std::string joined;
    for (auto a : args) joined += std::string(a) + " ";
    EXPECT_FALSE(ParseCommandLine(args).ok()) << joined;
  }
}

}  // namespace
}  // namespace zem::app
