// Without clang, each fuzz target still runs in the test suite: over its seed corpus and a
// few thousand inputs derived from the seeds by a fixed pseudo-random mutation.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/io/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  std::vector<std::string> seeds{"", "{}", "[]", "\n", std::string(64, '\xff'), "a|b|c|1|2\r\n"};
  if (argc > 1 && std::filesystem::is_directory(argv[1])) {
    for (auto& entry : std::filesystem::directory_iterator(argv[1])) {
      std::string bytes;
      if (engine::ReadFile(entry.path().string(), bytes)) seeds.push_back(std::move(bytes));
    }
  }
  // The fixed seed draws the same numbers in each run, so a crash comes back as long as the seeds
  // are read in the same order.
  std::mt19937 rng(12345);
  size_t runs = 0;
  for (const std::string& seed : seeds) {
    // The unchanged seed goes first, then 500 mutants of it: the six built-in seeds alone give
    // 3006 inputs.
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    ++runs;
    for (int i = 0; i < 500; ++i) {
      // Each mutant starts from the seed again, so it carries at most eight edits.
      std::string s = seed;
      int edits = 1 + static_cast<int>(rng() % 8);
      for (int e = 0; e < edits; ++e) {
        switch (rng() % 4) {
          case 0:
            // The empty check keeps rng() % 0, which is undefined, from being reached.
            if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng());
            break;
          case 1:
            s.insert(s.begin() + static_cast<long>(s.empty() ? 0 : rng() % s.size()), static_cast<char>(rng()));
            break;
          case 2:
            if (!s.empty()) s.erase(rng() % s.size(), 1 + rng() % 4);
            break;
          case 3:
            // Appends a prefix, up to the whole string, so one edit at most doubles it: 64 bytes
            // cannot pass 16384 after eight.
            s += s.substr(0, rng() % (s.size() + 1));
            break;
        }
      }
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
      ++runs;
    }
  }
  std::printf("%zu inputs, no crash\n", runs);
  return 0;
}
