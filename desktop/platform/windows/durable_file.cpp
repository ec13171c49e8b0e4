#include "core/accounts/durable_file.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/windows/utf16.h"

namespace zem::accounts {
namespace {

using durable_file_detail::kTemporarySuffix;
using durable_file_detail::ParentOf;
using platform::windows::ErrorFromCode;
using platform::windows::LastError;
using platform::windows::Widen;

Status makeFolders(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::path folder(Widen(dir));
  if (std::filesystem::is_directory(folder, ec)) return OkStatus();
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error::Failed("mkdir " + dir + ": " + ec.message());
  return OkStatus();
}

std::string randomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string out(6, 'x');
  for (char& c : out) c = kChars[pick(seed)];
  return out;
}

// A new file of this process's own beside `path`; its name goes to `tmp` once it exists.
Status writeFlushed(const FileCalls& calls, const std::string& path, std::string_view data,
                    std::string& tmp) {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string name;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    name = path + "." + std::to_string(GetCurrentProcessId()) + "." + randomSuffix();
    name += kTemporarySuffix;
    file = CreateFileW(Widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return LastError("open", name);
  }
  if (file == INVALID_HANDLE_VALUE) return Error::Failed("open " + name + ": could not find a free name");
  tmp = std::move(name);
  Status status = OkStatus();
  while (status.ok() && !data.empty()) {
    const auto chunk = static_cast<std::uint32_t>(std::min<size_t>(data.size(), 1u << 30));
    std::uint32_t written = 0;
    if (!calls.write(file, data.data(), chunk, &written)) {
      status = LastError("write", tmp);
    } else {
      data.remove_prefix(written);
    }
  }
  // Without the flush a power cut after the replace can leave an empty or partial file in place.
  if (status.ok() && !calls.flush(file)) status = LastError("sync", tmp);
  if (!CloseHandle(file) && status.ok()) status = LastError("close", tmp);
  return status;
}

bool processRuns(std::uint64_t pid) {
  if (pid > MAXDWORD) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Access denied: a process of another user, which may still be saving.
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

}  // namespace

FileCalls FileCalls::System() {
  return FileCalls{
      .write =
          [](void* file, const void* data, std::uint32_t size, std::uint32_t* written) {
            DWORD n = 0;
            const bool ok = WriteFile(file, data, size, &n, nullptr) != 0;
            *written = n;
            return ok;
          },
      .flush = [](void* file) { return FlushFileBuffers(file) != 0; },
      // A rename within the folder, which the file system makes atomic. ReplaceFileW, which would also
      // keep the replaced file's attributes, fails when several saves meet and leaves backup files of its
      // own behind (under Wine 31 of 80 concurrent saves failed so). A rename meeting another save's rename
      // of the same file is refused for a moment (access denied, or a sharing violation); it is tried again.
      .replace =
          [](const wchar_t* replacement, const wchar_t* replaced) {
            constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
            for (int attempt = 1;; ++attempt) {
              if (MoveFileExW(replacement, replaced, kFlags)) return true;
              const DWORD err = GetLastError();
              if ((err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION) || attempt == 100)
                return false;
              Sleep(static_cast<DWORD>(std::min(attempt, 20)));
            }
          },
  };
}

Status ReplaceFileDurably(const std::string& path, std::string_view data, const FileCalls& calls) {
  if (auto s = makeFolders(ParentOf(path)); !s.ok()) return s;
  std::string tmp;
  Status status = writeFlushed(calls, path, data, tmp);
  if (status.ok() && !calls.replace(Widen(tmp).c_str(), Widen(path).c_str()))
    status = LastError("rename", tmp);
  // Every save has a name of its own, so a failed one would otherwise stay behind for good.
  if (!status.ok() && !tmp.empty()) DeleteFileW(Widen(tmp).c_str());
  return status;
}

void RemoveAbandonedTemporaryFiles(const std::string& path) {
  const std::string dir = ParentOf(path);
  const std::string base = durable_file_detail::BaseOf(path);
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(Widen(dir + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> abandoned;
  do {
    const std::string name = platform::windows::Narrow(entry.cFileName);
    const auto pid = durable_file_detail::WriterOf(name, base);
    if (pid && !processRuns(*pid)) abandoned.push_back(Widen(dir + "\\" + name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  for (const auto& file : abandoned) DeleteFileW(file.c_str());
}

Result<std::optional<std::string>> ReadFileIfExists(const std::string& path) {
  // Sharing delete and write lets another process replace the file while it is read.
  HANDLE file =
      CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return std::optional<std::string>();
    return ErrorFromCode("open", path, err);
  }
  std::string out;
  char buf[8192];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, buf, sizeof buf, &n, nullptr)) {
      const DWORD err = GetLastError();
      CloseHandle(file);
      return ErrorFromCode("read", path, err);
    }
    if (n == 0) break;
    out.append(buf, n);
  }
  CloseHandle(file);
  return std::optional<std::string>(std::move(out));
}

}  // namespace zem::accounts
