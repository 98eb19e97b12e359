#pragma once
// Runs the built `cove exec` on a script of a test folder, as a game team would, with the
// data and persistent folders inside it and the output captured.
#include <string>

#include "support/test_dirs.h"

namespace testing_support {

struct ExecResult {
  int status;
  std::string out, err;
};

// `options` go before the script (e.g. "--platform android --sdk /x/sdk.json"), `args` after it.
ExecResult RunCoveExec(const TempDir& dir, const std::string& script, const std::string& options = "",
                       const std::string& args = "");

}  // namespace testing_support
