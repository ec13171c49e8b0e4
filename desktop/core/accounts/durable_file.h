#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace zem::accounts {

// The system calls a durable replace makes where order and failure matter. Tests swap them to
// watch the order of syncs and renames, or to fail or interrupt one step.
struct FileCalls {
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;

  static FileCalls System();
};

// The whole file; none when it does not exist.
Result<std::optional<std::string>> ReadFileIfPresent(const std::string& path);

// Replaces the file at `path` with `data` so that a crash or power cut leaves either the old or the
// new contents, never a mix: missing folders are created owner-only (0700), the data goes to a new
// owner-only (0600) file named `path` + "." + the process ID + "." + six random characters + ".tmp",
// which is synced, renamed over `path`, and the folder synced. Several processes may replace one file
// at once; the last rename wins and each of them leaves a whole file. The first failing step's error
// is returned and the temporary file removed; only a crash can leave one behind.
Status ReplaceFileDurably(const std::string& path, std::string_view data,
                          const FileCalls& calls = FileCalls::System());

// Removes the temporary files that saves of `path` left behind in processes that no longer run. Those
// of running processes may be saves in progress and stay. Best effort: failures are ignored.
void RemoveAbandonedTemporaryFiles(const std::string& path);

}  // namespace zem::accounts
