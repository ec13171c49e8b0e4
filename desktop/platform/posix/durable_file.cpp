#include "core/accounts/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

namespace zem::accounts {
namespace {

using durable_file_detail::kTemporarySuffix;
using durable_file_detail::ParentOf;

Error sysError(std::string_view op, std::string_view path, int err) {
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += std::generic_category().message(err);
  return Error::Failed(std::move(text));
}

// Like `mkdir -p` with mode 0700 for every folder it creates; existing folders keep their mode.
Status makeFolders(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return OkStatus();
    return sysError("mkdir", dir, ENOTDIR);
  }
  const std::string parent = ParentOf(dir);
  if (parent != dir) {
    if (auto s = makeFolders(parent); !s.ok()) return s;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return sysError("mkdir", dir, errno);
  return OkStatus();
}

Status writeAll(const FileCalls& calls, int fd, const std::string& path, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = calls.write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return sysError("write", path, errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return OkStatus();
}

// Creates a file of its own beside `path` (mode 0600), so that two programs saving the same file at
// once never write into each other's temporary file; its path goes to `tmp` once it exists.
Status writeSynced(const FileCalls& calls, const std::string& path, std::string_view data, std::string& tmp) {
  // The process ID lets a later start tell a crashed save's file from one being written right now.
  std::string name = path + "." + std::to_string(::getpid()) + ".XXXXXX";
  name += kTemporarySuffix;
  const int fd = ::mkostemps(name.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
  if (fd < 0) return sysError("open", name, errno);
  tmp = std::move(name);
  Status status = writeAll(calls, fd, tmp, data);
  // Without this sync a power cut after the rename can leave an empty or partial file in place.
  if (status.ok() && calls.fsync(fd) != 0) status = sysError("sync", tmp, errno);
  if (::close(fd) != 0 && status.ok()) status = sysError("close", tmp, errno);
  return status;
}

Status syncFolder(const FileCalls& calls, const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return sysError("open", dir, errno);
  Status status = OkStatus();
  // EINVAL: the file system cannot sync folders at all, so there is nothing more to do.
  if (calls.fsync(fd) != 0 && errno != EINVAL) status = sysError("sync", dir, errno);
  ::close(fd);
  return status;
}

// The process that wrote `name` when it is one of `base`'s temporary files, else none.
std::optional<pid_t> writerOf(std::string_view name, std::string_view base) {
  const auto pid = durable_file_detail::WriterOf(name, base);
  if (!pid || *pid > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

}  // namespace

void RemoveAbandonedTemporaryFiles(const std::string& path) {
  const std::string dir = ParentOf(path);
  const std::string base = durable_file_detail::BaseOf(path);
  DIR* folder = ::opendir(dir.c_str());
  if (!folder) return;
  std::vector<std::string> abandoned;
  while (const dirent* entry = ::readdir(folder)) {
    const auto pid = writerOf(entry->d_name, base);
    // ESRCH only: a process that exists but is not ours (EPERM) may still be saving.
    if (pid && ::kill(*pid, 0) != 0 && errno == ESRCH) abandoned.push_back(dir + "/" + entry->d_name);
  }
  ::closedir(folder);
  for (const auto& file : abandoned) ::unlink(file.c_str());
}

FileCalls FileCalls::System() {
  return FileCalls{
      .write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
      .fsync = [](int fd) { return ::fsync(fd); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
  };
}

Status ReplaceFileDurably(const std::string& path, std::string_view data, const FileCalls& calls) {
  const std::string dir = ParentOf(path);
  if (auto s = makeFolders(dir); !s.ok()) return s;
  std::string tmp;
  Status status = writeSynced(calls, path, data, tmp);
  if (status.ok() && calls.rename(tmp.c_str(), path.c_str()) != 0) status = sysError("rename", tmp, errno);
  if (!status.ok()) {
    // Every save has a name of its own, so a failed one would otherwise stay behind for good.
    if (!tmp.empty()) ::unlink(tmp.c_str());
    return status;
  }
  // The rename itself lives in the folder's entries; sync them so it survives a power cut.
  return syncFolder(calls, dir);
}

Result<std::optional<std::string>> ReadFileIfExists(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return Error::Failed("open " + path + ": " + std::generic_category().message(errno));
  }
  std::string out;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Error::Failed("read " + path + ": " + std::generic_category().message(err));
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(out));
}

}  // namespace zem::accounts
