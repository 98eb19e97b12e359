#include "shell/script_deadline.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "lua/state.h"

namespace shell {

namespace {
// How long a script that caught the stop may go on holding its frame.
constexpr std::chrono::seconds kGrace{5};
}  // namespace

ScriptDeadline::~ScriptDeadline() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ScriptDeadline::Arm(Clock::time_point deadline, const char* why) {
  {
    std::lock_guard lock(mutex_);
    armed_ = true;
    fired_ = false;
    deadline_ = deadline;
    why_ = why;
    if (!thread_.joinable()) thread_ = std::thread([this] { Watch(); });
  }
  changed_.notify_all();
}

void ScriptDeadline::Disarm() {
  std::lock_guard lock(mutex_);
  armed_ = false;
  if (fired_) lua::State::CancelInterrupt();
  fired_ = false;
}

void ScriptDeadline::Watch() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!armed_) {
      changed_.wait(lock);
      continue;
    }
    const Clock::time_point due = fired_ ? deadline_ + kGrace : deadline_;
    if (changed_.wait_until(lock, due) == std::cv_status::no_timeout || !armed_ || quit_) continue;
    if (!fired_) {
      fired_ = true;
      lua::State::RequestInterrupt(why_);
      continue;
    }
    // Nothing of the frame loop will run again: say why, keep what the log holds, and end.
    std::fprintf(stderr, "cove run: the run script kept running after it was stopped (%s); quitting at once\n", why_);
    engine::Log::OpenFile("");
    std::fflush(nullptr);
    std::_Exit(1);
  }
}

}  // namespace shell
