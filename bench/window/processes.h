// Starting the programs the window bench compares, and reading what their process trees hold.
//   auto p = Spawn({program}, env, dir);   // p->pid, p->report: the read end of the probe's descriptor 3
//   auto line = ReadLine(p->report, std::chrono::seconds(60));
//   auto memory = TreeMemory(p->pid);      // PSS per process of the tree
//   Stop(*p);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/result.h"

namespace zem::bench {

struct Spawned {
  pid_t pid = 0;
  int report = -1;
  int64_t started_ns = 0;  // CLOCK_MONOTONIC just before the program was started
};

int64_t MonotonicNs();

// Starts `argv` with `env` alone, in a process group of its own, its output in DIR/out and DIR/err, and
// the write end of a pipe as its descriptor 3.
Result<Spawned> Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& dir);

// The next line from `fd`, without its newline.
Result<std::string> ReadLine(int fd, std::chrono::milliseconds timeout);

struct ProcessMemory {
  pid_t pid = 0;
  std::string name;  // as /proc/PID/comm has it
  int64_t pss_kb = 0;
};

// The PSS of Pid and every process under it.
std::vector<ProcessMemory> TreeMemory(pid_t pid);

// The sum of the `Pss:` line of an smaps_rollup text, in kB; an error when it has none.
Result<int64_t> PssKb(const std::string& smaps_rollup);

// Ends the program and waits until it and every process it started are gone.
void Stop(const Spawned& spawned);

}  // namespace zem::bench
