/*
 * Starts the program in a forked child whose stdout and stderr go to files, and watches it from
 * the test by polling. The waits for text read those files again on each pass, while Wait asks the
 * system for the child's exit and keeps the status. RunCove and RunCoveExec wrap one such process
 * from start to end. Time limits are multiplied by kSlowBuild.
 */
#include "support/cove_exec.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/slow_build.h"

namespace testing_support {

ExecResult RunCove(const TempDir& dir, const std::string& args) {
  CoveProcess cove(dir, args);
  // Within the suite's limit for one test, so a hung run fails with its output.
  const int status = cove.Wait(kRunLimitSeconds);
  // The output is read before the destructor of `cove` kills a run that has timed out.
  return {status, cove.Out(), cove.Err()};
}

ExecResult RunCoveExec(const TempDir& dir, const std::string& script, const std::string& options,
                       const std::string& args) {
  const std::string d = dir.str();
  return RunCove(dir, "exec " + options + " --log-level warning --data " + d + "/data --persistent " + d +
                          "/persistent " + d + "/" + script + " " + args);
}

CoveProcess::CoveProcess(const TempDir& dir, const std::string& args, const std::string& runner,
                         const std::string& prefix)
    : out_(dir / (prefix + "out.txt")), err_(dir / (prefix + "err.txt")) {
  // Without this, a read before the child's shell has opened its files could return an earlier
  // run's output.
  std::filesystem::remove(out_);
  std::filesystem::remove(err_);
  // The shell's `exec` replaces the shell with the command, so pid_ belongs to that command and
  // signals reach it directly.
  const std::string cmd = "exec " + runner + std::string(COVE_EXE) + " " + args + " </dev/null >" + out_ + " 2>" + err_;
  pid_ = fork();
  if (pid_ == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit keeps the child from running the parent's exit handlers
    // or flushing its copied buffers.
    _exit(127);
  }
}

CoveProcess::~CoveProcess() {
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int CoveProcess::Wait(double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kSlowBuild);
  for (;;) {  // asked at least once, so Wait(0) tells whether it has ended
    int st = 0;
    // A child can be reaped only once, so its exit code is kept and later calls return it at once.
    if (status_ < 0 && waitpid(pid_, &st, WNOHANG) == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -2;
    if (status_ >= 0 || std::chrono::steady_clock::now() >= end) return status_;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool CoveProcess::WaitForOutput(const std::string& text, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kSlowBuild);
  while (std::chrono::steady_clock::now() < end) {
    if (All().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

size_t CoveProcess::Count(const std::string& text) const {
  const std::string all = All();
  size_t n = 0;
  // Matches do not overlap: "aa" is counted twice in "aaaa".
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
  return n;
}

bool CoveProcess::WaitForCount(const std::string& text, size_t count, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kSlowBuild);
  while (std::chrono::steady_clock::now() < end) {
    if (Count(text) >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void CoveProcess::Signal(int sig) { kill(pid_, sig); }

std::string CoveProcess::LastLine() const {
  std::string e = Err();
  while (!e.empty() && e.back() == '\n') e.pop_back();
  // With trailing newlines gone, "a\nb\n" gives "b"; a single line is returned whole, and empty
  // output gives "".
  return e.substr(e.rfind('\n') == std::string::npos ? 0 : e.rfind('\n') + 1);
}

std::string CoveProcess::Read(const std::string& file) {
  std::error_code ec;
  return std::filesystem::exists(file, ec) ? ReadFile(file) : "";
}

}  // namespace testing_support
