// Runs the built zem-mail program.
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zem/build_settings.h"

extern char** environ;

namespace {

using ::testing::HasSubstr;

// One run of the program as a child process, with its output and errors on two pipes. A test reads
// lines or sends signals while it runs, then calls Wait, and only then reads what is left. Nothing
// empties the pipes during Wait, so this suits runs that print little.
class Program {
 public:
  Program(std::vector<std::string> args, std::vector<std::string> env = {}) {
    int out[2], err[2];
    // Close-on-exec keeps these descriptors out of the children; the copies that dup2 puts on 1
    // and 2 do not carry the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The program's path becomes argv[0]. It goes in before the pointers are taken, as an
    // insertion can move the strings.
    args.insert(args.begin(), ZEM_MAIL_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program runs against a data folder of its own and signs in to nothing, unless `env`
    // says otherwise; its entries replace inherited ones of the same name.
    char data_dir[] = "/tmp/zem-mail-test-data-XXXXXX";
    if (mkdtemp(data_dir)) data_dir_ = data_dir;
    // At the front, so that the walk from the back below meets a caller's ZEM_MAIL_DATA_DIR first
    // and keeps that one.
    env.insert(env.begin(), "ZEM_MAIL_DATA_DIR=" + data_dir_);
    // The name with its "=": "DISPLAY=:0" gives "DISPLAY=", so a name that merely begins the same
    // way does not match.
    auto named = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
    for (char** e = environ; *e; ++e) {
      std::string_view entry(*e);
      bool replaced =
          std::any_of(env.begin(), env.end(), [&](const std::string& x) { return named(x) == named(entry); });
      // A token or login set in the tester's shell is dropped; with an inherited token, two starts
      // could not be expected to differ.
      if (!replaced && !entry.starts_with("ZEM_BRIDGE_TOKEN=") && !entry.starts_with("ZEM_DEV_LOGIN="))
        env_.emplace_back(entry);
    }
    // A later entry of the same name would be hidden by the earlier one.
    for (auto it = env.rbegin(); it != env.rend(); ++it) {
      bool later =
          std::any_of(env_.begin(), env_.end(), [&](const std::string& x) { return named(x) == named(*it); });
      // With two data folders in `env`, the caller's is added first and the default, reached
      // later, is skipped.
      if (!later) env_.push_back(*it);
    }
    // These pointers lead into the strings of env_, so they are taken only once it has stopped
    // growing.
    std::vector<char*> envp;
    for (auto& e : env_) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn returns its error instead of setting errno; -1 tells the destructor that there
    // is no child to end.
    if (posix_spawn(&pid_, ZEM_MAIL_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Were the parent to keep the write ends open, drain would never see the end of the output.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Program() {
    // A test that stops at a failed assertion leaves its child running. After Wait the pid is no
    // longer ours and must not be signalled.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
    if (!data_dir_.empty()) std::filesystem::remove_all(data_dir_);
  }

  // The next line of standard output, waiting up to 20 seconds.
  std::string ReadLine() {
    // A read may bring part of a line or several; whatever follows the first newline stays in
    // out_buf_ for the next call.
    while (out_buf_.find('\n') == std::string::npos) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) break;
      char buf[512];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) break;
      out_buf_.append(buf, static_cast<size_t>(n));
    }
    auto nl = out_buf_.find('\n');
    // From "ab\ncd" this returns "ab" and keeps "cd". After a timeout or the end of output there
    // is no newline, and the whole buffer is returned and emptied.
    std::string line = out_buf_.substr(0, nl);
    out_buf_.erase(0, nl == std::string::npos ? std::string::npos : nl + 1);
    return line;
  }

  void Signal(int sig) { kill(pid_, sig); }

  // The exit status, or -1 when it ended by a signal.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Reads until the last write end is closed, so it blocks for as long as the program runs.
  static std::string drain(int fd) {
    std::string all;
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    return all;
  }
  // Everything still unread; call after Wait.
  std::string RestOfOutput() { return out_buf_ + drain(out_); }
  // Reading empties the pipe: a second call returns nothing, so a test that needs the text twice
  // keeps a copy.
  std::string Errors() { return drain(err_); }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool exited_ = false;
  std::string out_buf_;
  std::string data_dir_;
  std::vector<std::string> env_;
};

TEST(ZemMailProgramTest, HelpAndVersion) {
  Program help({"--help"});
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_THAT(help.RestOfOutput(), HasSubstr("Usage: zem-mail [--size WxH | --serve [--addr HOST:PORT]]"));
  Program version({"--version"});
  EXPECT_EQ(version.Wait(), 0);
  EXPECT_EQ(version.RestOfOutput(), std::string("zem-mail ") + zem::build::kVersion + "\n");
}

TEST(ZemMailProgramTest, StartFailuresOfTheWindow) {
  char unreadable[] = "/tmp/zem-mail-test-unreadable-XXXXXX";
  ASSERT_NE(mkdtemp(unreadable), nullptr);
  // A folder where the registry file should be cannot be read, even by root.
  std::filesystem::create_directory(std::string(unreadable) + "/accounts.json");
  struct Case {
    const char* name;
    std::vector<std::string> env;
    const char* error;
  };
  // Neither case has a display. The second must still name the registry file, which shows that the
  // registry is read before a display is looked for.
  const Case cases[] = {
      {"no display", {"DISPLAY=", "WAYLAND_DISPLAY="}, "run zem-mail --serve"},
      {"unreadable registry, no display",
       {"DISPLAY=", "WAYLAND_DISPLAY=", std::string("ZEM_MAIL_DATA_DIR=") + unreadable},
       "accounts.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program p({}, c.env);
    EXPECT_EQ(p.Wait(), 1);
    std::string errors = p.Errors();
    EXPECT_THAT(errors, HasSubstr(c.error));
    // Exactly one line: the first failure ends the start, and no second one is reported after it.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    // Stamped like every other log line.
    EXPECT_TRUE(std::regex_search(errors, std::regex(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )"))) << errors;
    EXPECT_EQ(p.RestOfOutput(), "");
  }
  std::filesystem::remove_all(unreadable);
}

TEST(ZemMailProgramTest, UnknownArgumentsAreRefused) {
  Program p({"--serve", "--adr", "127.0.0.1:0"});
  // Status 2 marks a command line that was not understood; a start that fails gives 1.
  EXPECT_EQ(p.Wait(), 2);
  EXPECT_THAT(p.Errors(), HasSubstr("unknown argument --adr"));
}

TEST(ZemMailProgramTest, ServesUntilTerminatedAndPrintsOneLine) {
  std::string token(64, 'e');
  // Port 0 lets the system choose a free port, which the test then learns from the printed line.
  Program p({"--serve", "--addr", "127.0.0.1:0"}, {"ZEM_BRIDGE_TOKEN=" + token});
  std::string line = p.ReadLine();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      line, m, std::regex(R"(Zem Mail is serving at http://127\.0\.0\.1:(\d+)/\?token=(.*))")))
      << line;
  EXPECT_EQ(m[2], token);
  int port = std::stoi(m[1]);
  ASSERT_GT(port, 0);
  httplib::Client c("127.0.0.1", port);
  // The same unknown operation gives 401 without the token and 404 with it, so the token is
  // checked before the name is looked up.
  EXPECT_EQ(c.Post("/bridge/call/Nothing", "[]", "application/json")->status, 401);
  c.set_default_headers({{"X-Zem-Token", token}});
  auto res = c.Post("/bridge/call/Nothing", "[]", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(), 0);
  // ReadLine has already taken the one line, so anything found here would be a second.
  EXPECT_EQ(p.RestOfOutput(), "");
}

TEST(ZemMailProgramTest, EachStartHasANewToken) {
  std::string tokens[2];
  for (auto& t : tokens) {
    // No token is passed in, so the program has to make its own, printed as 64 hexadecimal digits.
    Program p({"--serve", "--addr", "127.0.0.1:0"});
    std::string line = p.ReadLine();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        line, m, std::regex(R"(Zem Mail is serving at http://127\.0\.0\.1:\d+/\?token=([0-9a-f]{64}))")))
        << line;
    t = m[1];
    p.Signal(SIGINT);
    EXPECT_EQ(p.Wait(), 0);
  }
  EXPECT_NE(tokens[0], tokens[1]);
}

TEST(ZemMailProgramTest, ABusyPortEndsTheProgramWithALogLine) {
  // This one keeps running, and so holds its port, until the second has failed. Each has its own
  // data folder, leaving the port as what they compete for.
  Program first({"--serve", "--addr", "127.0.0.1:0"});
  std::smatch m;
  std::string line = first.ReadLine();
  ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(:(\d+)/)"))) << line;
  Program second({"--serve", "--addr", "127.0.0.1:" + m[1].str()});
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_EQ(second.RestOfOutput(), "");
  EXPECT_TRUE(
      std::regex_search(second.Errors(), std::regex(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d cannot listen)")));
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0);
}

}  // namespace
