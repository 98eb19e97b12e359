#pragma once
// Owns every started routine and resumes them at their points in the frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

struct RoutineState {
  Routine::Handle handle;
  Component* owner = nullptr;  // the scheduler stops an owner's routines before it goes
  WaitKind kind = WaitKind::None;
  int64_t waitFrame = 0;  // frame in which the wait began
  double until = 0;       // for timed waits: game or real time to resume at
  std::function<bool()> condition;
  std::vector<std::weak_ptr<RoutineState>> waiters;  // routines awaiting this one's end
  std::weak_ptr<RoutineState> self;
  bool running = false;
  bool finished = false;
  bool stopped = false;
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component* owner, Routine routine);
  // Starts `child` for a routine that awaits it. False when the child ended within its first
  // step (the parent then goes on without suspending).
  bool StartChild(Routine::Handle child, Routine::Handle parent);
  void Stop(RoutineState& state);
  void StopAll(const Component* owner);

  // After the updates: next-frame, timed and condition waits begun in earlier frames.
  void ResumeFrameWaits(int64_t frame, double gameTime, double realTime);
  void ResumeEndOfFrame();
  // Drops finished and stopped routines.
  void Collect();
  size_t Count() const { return states_.size(); }

 private:
  void Resume(const std::shared_ptr<RoutineState>& state);
  void Finish(RoutineState& state);
  void WakeWaitersLater(RoutineState& state);
  std::shared_ptr<RoutineState> Adopt(Component* owner, Routine::Handle h);

  std::vector<std::shared_ptr<RoutineState>> states_;
};

}  // namespace engine
