#pragma once
// Runs the built `cove` as a user would, the output captured; `cove exec` on a script of a
// test folder with the data and persistent folders inside it.
#include <string>

#include "support/test_dirs.h"

namespace testing_support {

struct ExecResult {
  int status;
  std::string out, err;
};

// Runs the built `cove` with `args` (words for the shell), stdout and stderr captured in the folder.
ExecResult RunCove(const TempDir& dir, const std::string& args);

// `options` go before the script (e.g. "--platform android --sdk /x/sdk.json"), `args` after it.
ExecResult RunCoveExec(const TempDir& dir, const std::string& script, const std::string& options = "",
                       const std::string& args = "");

}  // namespace testing_support
