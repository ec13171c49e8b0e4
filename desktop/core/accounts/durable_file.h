#pragma once

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace zem::accounts {

// The system calls a durable replace makes where order and failure matter. Tests swap them to
// watch the order of syncs and renames, or to fail or interrupt one step.
#ifdef _WIN32
struct FileCalls {
  // WriteFile, FlushFileBuffers and the replace (MoveFileExW with MOVEFILE_REPLACE_EXISTING and
  // MOVEFILE_WRITE_THROUGH). Each returns false with the reason left in GetLastError().
  std::function<bool(void* file, const void* data, std::uint32_t size, std::uint32_t* written)> write;
  std::function<bool(void* file)> flush;
  std::function<bool(const wchar_t* replacement, const wchar_t* replaced)> replace;

  static FileCalls System();
};
#else
struct FileCalls {
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;

  static FileCalls System();
};
#endif

// Replaces the file at `path` with `data` so that a crash or power cut leaves either the old or the
// new contents, never a mix: missing folders are created owner-only (0700), the data goes to a new
// owner-only (0600) file named `path` + "." + the process ID + "." + six random characters + ".tmp",
// which is synced, renamed over `path`, and the folder synced. On Windows the file is flushed with
// FlushFileBuffers and renamed over `path` with MoveFileExW, write-through; folders and files take the
// permissions of the user's profile folder they are made in.
// Several processes may replace one file at once; the last rename wins and each of them leaves a
// whole file. The first failing step's error is returned and the temporary file removed; only a crash
// can leave one behind.
Status ReplaceFileDurably(const std::string& path, std::string_view data,
                          const FileCalls& calls = FileCalls::System());

// Removes the temporary files that saves of `path` left behind in processes that no longer run. Those
// of running processes may be saves in progress and stay. Best effort: failures are ignored.
void RemoveAbandonedTemporaryFiles(const std::string& path);

// The whole file; none when it does not exist.
Result<std::optional<std::string>> ReadFileIfExists(const std::string& path);

namespace durable_file_detail {

// The folder part of `path` ("." when there is none).
std::string ParentOf(const std::string& path);
// The file name part of `path`.
std::string BaseOf(const std::string& path);
// The process that wrote `name` when it is one of `base`'s temporary files, else none.
std::optional<std::uint64_t> WriterOf(std::string_view name, std::string_view base);

inline constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace durable_file_detail

}  // namespace zem::accounts
