#pragma once
// The limit of a run (--seconds, --frames) for a run script that keeps the CPU: the frame
// loop checks its limits between frames, and a script stuck in a loop never lets its frame
// end. While armed around a resume of the script, the watch stops it when the deadline
// passes, the way a stop request does (a Lua error, "interrupted: <why>"); a script that
// catches that error and keeps the frame for a few seconds more ends the process, as a
// second stop request would.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace shell {

class ScriptDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  ScriptDeadline() = default;
  ~ScriptDeadline();
  ScriptDeadline(const ScriptDeadline&) = delete;
  ScriptDeadline& operator=(const ScriptDeadline&) = delete;

  // `why` lives for the whole program (a literal): it becomes the script's error.
  void Arm(Clock::time_point deadline, const char* why);
  // After the resume: takes back a stop the script did not meet (it yielded first), so it
  // cannot fall on the game's own scripts.
  void Disarm();

 private:
  void Watch();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;  // started by the first Arm
  bool armed_ = false;
  bool fired_ = false;
  bool quit_ = false;
  Clock::time_point deadline_;
  const char* why_ = "";
};

}  // namespace shell
