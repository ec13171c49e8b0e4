/*
 * Creates private temporary folders and writes owner-only files with direct system calls, so that
 * the permission bits are given at creation.
 */
#include "platform/shell_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace zem::platform {

Result<std::string> MakeTempFolder(const std::string& parent, std::string_view prefix) {
  std::random_device seed;
  std::mt19937_64 gen(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = parent + "/" + std::string(prefix) + std::to_string(gen() % 10000000000ULL);
    // mkdir tests and claims the name in one step, so two callers cannot get the same folder. Only
    // a taken name is worth another number; a missing parent fails at once.
    if (mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return Error::Failed("mkdir " + path + ": " + std::strerror(errno));
  }
  return Error::Failed("mkdir " + parent + ": could not find a free name");
}

Status WriteFileOwnerOnly(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Error::Failed("open " + path + ": " + std::strerror(errno));
  // A replaced file keeps its old mode otherwise.
  fchmod(fd, 0600);
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may change errno.
      std::string err = std::strerror(errno);
      close(fd);
      return Error::Failed("write " + path + ": " + err);
    }
    // write may take fewer bytes than asked, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (close(fd) != 0) return Error::Failed("close " + path + ": " + std::strerror(errno));
  return OkStatus();
}

}  // namespace zem::platform
