/*
 * Runs a program under measurement: starts it with a pipe for its reports, reads them line by
 * line, weighs its process tree through /proc and ends that tree. Spawn yields the pid and the
 * pipe's read end; ReadLine needs the descriptor, while TreeMemory and Stop walk down from the
 * pid. The tree is scanned afresh on each call, so it holds only what was running at that moment.
 * Stop reaps the program and closes the descriptor, so it must come last and only once.
 */
#include "processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zem::bench {
namespace {

// A file that cannot be opened reads as empty, which readStat and PssKb turn into a failure of
// their own.
std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// PID, parent and state from /proc/PID/stat; the name may hold spaces and parentheses.
struct Stat {
  pid_t parent = 0;
  char state = '?';
};

bool readStat(pid_t pid, Stat& out) {
  std::string text = readFile("/proc/" + std::to_string(pid) + "/stat");
  // The last parenthesis ends the name even if the name holds one: in "42 (a) b) S 7" the rest
  // starts at "S 7", giving state S and parent 7.
  auto close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return false;
  std::istringstream rest(text.substr(close + 2));
  rest >> out.state >> out.parent;
  return static_cast<bool>(rest);
}

// Breadth first from the root, which is listed first even if it has gone. The list grows while it
// is walked, hence the index instead of an iterator.
std::vector<pid_t> tree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> all;  // pid, parent
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    Stat s;
    pid_t pid = std::stoi(name);
    if (readStat(pid, s) && s.state != 'Z') all.emplace_back(pid, s.parent);
  }
  std::vector<pid_t> found = {root};
  for (size_t i = 0; i < found.size(); ++i) {
    for (auto [pid, parent] : all) {
      if (parent == found[i]) found.push_back(pid);
    }
  }
  return found;
}

bool alive(pid_t pid) {
  Stat s;
  return readStat(pid, s) && s.state != 'Z';
}

}  // namespace

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

Result<Spawned> Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& dir) {
  int fds[2];
  // Close-on-exec keeps both ends out of the started program; the copy made as descriptor 3 does
  // not inherit the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return Error::Failed("no pipe");
  std::vector<std::string> args_text = argv;
  std::vector<std::string> env_text = env;
  std::vector<char*> args;
  for (auto& a : args_text) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered as the child's pid, which lets Stop signal the whole group.
  posix_spawnattr_setpgroup(&attributes, 0);

  Spawned spawned;
  spawned.started_ns = MonotonicNs();
  int rc = posix_spawn(&spawned.pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // With this copy left open, ReadLine would never see the end of the pipe when the program dies,
  // only its timeout.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return Error::Failed(argv[0] + " could not be started");
  }
  spawned.report = fds[0];
  return spawned;
}

// Reads one byte at a time so that nothing after the newline is lost to the next call. The timeout
// covers the whole line, and a partial line is dropped on failure.
Result<std::string> ReadLine(int fd, std::chrono::milliseconds timeout) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Error::Failed("no answer in time");
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check above.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) return Error::Failed("the program ended without an answer");
    if (c == '\n') return line;
    line.push_back(c);
  }
}

Result<int64_t> PssKb(const std::string& smaps_rollup) {
  std::istringstream lines(smaps_rollup);
  std::string line;
  while (std::getline(lines, line)) {
    // The colon matters: it keeps out lines such as "Pss_Anon:".
    if (line.rfind("Pss:", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    int64_t kb = 0;
    if (fields >> kb) return kb;
  }
  return Error::Failed("no Pss line");
}

std::vector<ProcessMemory> TreeMemory(pid_t pid) {
  std::vector<ProcessMemory> out;
  for (pid_t p : tree(pid)) {
    const std::string base = "/proc/" + std::to_string(p);
    auto kb = PssKb(readFile(base + "/smaps_rollup"));
    if (!kb.ok()) continue;  // gone meanwhile
    std::string name = readFile(base + "/comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    out.push_back({p, name, *kb});
  }
  return out;
}

void Stop(const Spawned& spawned) {
  // Listed before the signal, because children of a dead parent are handed to another one and
  // could no longer be found from this pid.
  std::vector<pid_t> all = tree(spawned.pid);
  kill(spawned.pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(spawned.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative pid reaches every process still in the group.
      kill(-spawned.pid, SIGKILL);
      waitpid(spawned.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Helper processes outlive the program for a moment; the next cold start must not share the machine with
  // them.
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // One deadline serves all the helpers together. The program itself is skipped, having been
  // waited for above.
  for (pid_t p : all) {
    while (p != spawned.pid && alive(p)) {
      if (std::chrono::steady_clock::now() > deadline) kill(p, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  close(spawned.report);
}

}  // namespace zem::bench
