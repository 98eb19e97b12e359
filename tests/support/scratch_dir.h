#pragma once
// A folder of its own under /tmp for a long-lived harness (a fuzz target's engine), made on
// first use and removed when the process exits. Aborts when none can be made.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

namespace scratch_detail {
inline std::string& Root() {
  static std::string root;
  return root;
}
inline void Remove() {
  std::error_code ec;
  if (!Root().empty()) std::filesystem::remove_all(Root(), ec);
}
}  // namespace scratch_detail

// `name` goes into the folder's name ("/tmp/cove-<name>-XXXXXX"); one folder per process.
inline const std::string& ProcessScratchDir(const std::string& name) {
  std::string& root = scratch_detail::Root();
  if (root.empty()) {
    std::string pattern = "/tmp/cove-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    std::atexit(&scratch_detail::Remove);
  }
  return root;
}

}  // namespace testing_support
