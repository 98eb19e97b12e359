#pragma once
// Runs the built `cove` as a user would, the output captured; `cove exec` on a script of a
// test folder with the data and persistent folders inside it.
#include <sys/types.h>

#include <string>

#include "support/test_dirs.h"

namespace testing_support {

// The demo's content packed as version 1000 by the build: the package `./cove demo` installs.
inline const std::string kDemoPackage = std::string(COVE_BINARY_DIR) + "/demo/v1000/package";

struct ExecResult {
  int status;
  std::string out, err;
};

// The longest RunCove waits (times kSlowBuild), below the suite's limit for a test (120 s).
inline constexpr double kRunLimitSeconds = 100;

// Runs the built `cove` with `args` (words for the shell) to its end, stdout and stderr
// captured in the folder ("out.txt", "err.txt"), standard input /dev/null. Status -1 when it
// did not end within kRunLimitSeconds (it is killed), -2 when a signal ended it.
ExecResult RunCove(const TempDir& dir, const std::string& args);

// `options` go before the script (e.g. "--platform android --sdk /x/sdk.json"), `args` after it.
ExecResult RunCoveExec(const TempDir& dir, const std::string& script, const std::string& options = "",
                       const std::string& args = "");

// A cove process with its output in files of the folder ("<prefix>out.txt", "<prefix>err.txt");
// stdin is /dev/null (no terminal). Killed when still running at destruction. The one way the
// tests start the program: RunCove and RunCoveExec are made of it.
class CoveProcess {
 public:
  // `runner` goes before the program (e.g. a command that drops privileges).
  CoveProcess(const TempDir& dir, const std::string& args, const std::string& runner = "",
              const std::string& prefix = "");
  ~CoveProcess();
  CoveProcess(const CoveProcess&) = delete;
  CoveProcess& operator=(const CoveProcess&) = delete;

  // The exit status, or -1 when it has not ended within the time, longer in a slow build (-2:
  // killed by a signal).
  int Wait(double seconds = 60);
  bool WaitForOutput(const std::string& text, double seconds = 30);
  // Until the output holds `text` at least `count` times.
  bool WaitForCount(const std::string& text, size_t count, double seconds = 30);
  size_t Count(const std::string& text) const;
  void Signal(int sig);
  std::string All() const { return Read(out_) + Read(err_); }
  std::string Out() const { return Read(out_); }
  std::string Err() const { return Read(err_); }
  std::string LastLine() const;

 private:
  static std::string Read(const std::string& file);
  std::string out_, err_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace testing_support
