// Runs a fuzz target over saved inputs without libFuzzer, so any compiler and sanitizer can replay them:
//   fuzz_<target>_replay <folder or file>...
// A missing folder counts as empty (a target may have no crash inputs yet), but at least one input must
// run, so a mistyped corpus path fails instead of passing on nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const fs::path& path) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    out.push_back(path);
  } else if (fs::is_directory(path, ec)) {
    for (const auto& entry : fs::directory_iterator(path)) {
      if (entry.is_regular_file()) out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  size_t ran = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& input : inputsOf(argv[i])) {
      std::ifstream in(input, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return 1;
      }
      std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // A fresh copy of exactly the input's size, so reading one byte past the end is caught.
      auto* copy = new uint8_t[bytes.size()];
      std::copy(bytes.begin(), bytes.end(), copy);
      std::fprintf(stderr, "replay %s\n", input.c_str());
      LLVMFuzzerTestOneInput(copy, bytes.size());
      delete[] copy;
      ++ran;
    }
  }
  std::fprintf(stderr, "%zu inputs replayed\n", ran);
  return ran == 0 ? 1 : 0;
}
