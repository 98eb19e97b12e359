/*
 * Runs the built program through the shell and hands back its exit status with its two output
 * streams, read from files in the test's folder that each run overwrites.
 */
#include "support/cove_exec.h"

#include <sys/wait.h>

#include <cstdlib>

namespace testing_support {

ExecResult RunCove(const TempDir& dir, const std::string& args) {
  const std::string d = dir.str();
  std::string cmd = std::string(COVE_EXE) + " " + args + " > " + d + "/out.txt 2> " + d + "/err.txt";
  int rc = std::system(cmd.c_str());
  // -1 means there was no exit status, as when a signal ended the shell.
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir.path() / "out.txt"), ReadFile(dir.path() / "err.txt")};
}

ExecResult RunCoveExec(const TempDir& dir, const std::string& script, const std::string& options,
                       const std::string& args) {
  const std::string d = dir.str();
  return RunCove(dir, "exec " + options + " --log-level warning --data " + d + "/data --persistent " + d +
                          "/persistent " + d + "/" + script + " " + args);
}

}  // namespace testing_support
