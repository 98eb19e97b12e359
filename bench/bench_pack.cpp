// `cove pack` of a generated tree of 2,000 assets (20 bundles of 100: pictures, templates,
// texts, sounds; 40 scripts), clean and into an OUT it packed before: unchanged, one picture
// changed, one template changed, one script changed. Medians of five packs each; the inputs
// are left to settle (as files a developer saved more than a second ago) before the repacks.
// Prints its figures; asserts nothing. The tree lives in a temporary folder removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pack/pack_content.h"
#include "shell/shell.h"
#include "tests/support/content_tree.h"

namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double PackSeconds(const fs::path& src, const fs::path& out, pack::PackContentOptions options) {
  pack::PackContentReport report;
  std::string error;
  const auto began = std::chrono::steady_clock::now();
  if (!pack::PackContent(src, out, options, report, error)) {
    std::fprintf(stderr, "bench_pack: %s\n", error.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int side = argc > 1 ? std::atoi(argv[1]) : 320;  // the pictures' side, in pixels
  const fs::path root = fs::temp_directory_path() / ("cove-bench-pack-" + std::to_string(::getpid()));
  const fs::path src = root / "src", out = root / "out";
  shell::RegisterComponentTypes();
  pack::PackContentOptions options;
  options.key = "abcdefgh";
  testing_support::WriteContentTree(src, {20, 100, side, 40});
  uintmax_t bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(src))
    if (e.is_regular_file()) bytes += e.file_size();
  std::printf("tree: 2,000 assets, %d px pictures, %.0f MB\n", side, static_cast<double>(bytes) / 1e6);

  std::vector<double> clean;
  for (int i = 0; i < 3; ++i) {
    pack::PackContentOptions o = options;
    o.cache = false;
    clean.push_back(PackSeconds(src, root / ("clean" + std::to_string(i)), o));
  }
  std::printf("clean pack:          %.3f s (median of 3)\n", Median(clean));
  PackSeconds(src, out, options);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the inputs settle

  struct Case {
    const char* name;
    std::function<void(int)> change;  // the i-th edit
  } cases[] = {
      {"unchanged", [](int) {}},
      {"one picture changed",
       [&](int i) {
         testing_support::WriteTreeFile(src / "bundles/b07/s3.png",
                                        testing_support::TreePicture(side, static_cast<uint32_t>(900 + i)));
       }},
      {"one template changed",
       [&](int i) {
         testing_support::WriteTreeFile(src / "bundles/b11/T5.json",
                                        testing_support::TreeTemplate("T5", "s5", "edit " + std::to_string(i)));
       }},
      {"one script changed",
       [&](int i) {
         testing_support::WriteTreeFile(src / "lua/Logic/M9.lua", "M9 = {edit = " + std::to_string(i) + "}\n");
       }},
  };
  for (const Case& c : cases) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
      c.change(i);
      times.push_back(PackSeconds(src, out, options));
    }
    std::printf("%-20s %.3f s (median of 5)\n", (std::string(c.name) + ":").c_str(), Median(times));
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
