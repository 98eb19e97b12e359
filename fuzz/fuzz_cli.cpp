// Arbitrary words (one a line) as the command line of `cove`: the parser and its checks may
// refuse them (status 2) or accept them, but never crash, hang or end the process; the
// commands themselves are not run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"cove"};
  if (size > 0) words.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n')
      words.emplace_back();
    else if (c != '\0')  // a word of a real command line ends at its first zero byte
      words.back() += c;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const int status = app::ParseCli(static_cast<int>(words.size()), argv.data(), out, err);
  if (status != 0 && status != 1 && status != 2) std::abort();
  if (status == 2 && err.str().empty()) std::abort();  // a refusal always says why
  return 0;
}
