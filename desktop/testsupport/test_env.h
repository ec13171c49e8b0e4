#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

// Environment variables and fresh folders for tests, alike on every platform.
namespace zem::testsupport {

// On Windows an empty value removes the variable, which every reader here treats alike.
inline void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

// The variable the platform's TempDir() reads first.
inline const char* TempFolderVariable() {
#ifdef _WIN32
  return "TMP";
#else
  return "TMPDIR";
#endif
}

// A new folder "PREFIX" + random digits in the system's temporary folder; the caller removes it.
inline std::string MakeTempDir(std::string_view prefix) {
  std::random_device seed;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path dir = base / (std::string(prefix) + std::to_string(seed()));
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec)) {
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
      return dir.string();
    }
  }
  throw std::runtime_error("no fresh temporary folder");
}

}  // namespace zem::testsupport
