// Runs every file of the given directories (or the given files) through a
// harness once, the way the fuzzer would, and says how many decoded. The
// build names the harness: the loader's by default, RUOTA_HARNESS and
// RUOTA_HARNESS_HEADER for another.
// A broken promise aborts inside the harness and fails the run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#ifndef RUOTA_HARNESS
#define RUOTA_HARNESS RunLoaderInput
#define RUOTA_HARNESS_HEADER "loader_harness.h"
#endif
#include RUOTA_HARNESS_HEADER

namespace fs = std::filesystem;

namespace {

bool Replay(const fs::path& file, int& pictures) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::printf("%s\n", file.c_str());
  std::fflush(stdout);  // names the input if the harness aborts on it
  if (RUOTA_HARNESS(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) ++pictures;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file or directory>...\n", argv[0]);
    return 2;
  }
  int files = 0;
  int pictures = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path path(argv[i]);
    std::vector<fs::path> inputs;
    if (fs::is_directory(path)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else if (fs::is_regular_file(path)) {
      inputs.push_back(path);
    } else {
      std::fprintf(stderr, "no such file or directory: %s\n", argv[i]);
      return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
      if (!Replay(input, pictures)) return 1;
      ++files;
    }
  }
  if (files == 0) {
    std::fprintf(stderr, "no inputs found\n");
    return 1;
  }
  std::printf("%d inputs, %d decoded to a picture\n", files, pictures);
  return 0;
}
