#pragma once
// The frame loop. One Engine is current at a time (tests make a fresh one each).
//
// Engine::Step(dt) runs one frame in this order:
//   time -> main-thread queue -> input -> first-frame starts -> updates -> tweens ->
//   routines resumed by "next frame", timed and condition waits -> due invokes ->
//   late updates -> UI layout and mesh rebuilds -> render -> end-of-frame routines ->
//   deferred destroys. (Stage hooks plug in after the input, the updates, the late updates,
//   and as layout and render.)
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/platform.h"
#include "engine/core/prefs.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

// Points in the frame where engine systems (input, tweens, UI layout, render) plug in.
// Update runs right after the components' updates, LateUpdate right after their late
// updates: the last moment anything of the frame may still read the previous frame's picture.
enum class Stage { Input, Update, LateUpdate, Layout, Render };

struct EngineOptions {
  Platform platform = DefaultDesktopPlatform();
  // Preferences file; empty means persistentDataPath + "/prefs.sqlite". ":memory:" for tests.
  std::string prefsPath = ":memory:";
  int targetFrameRate = 60;
  // Real clock: each frame advances game and unscaled time by exactly 1 / targetFrameRate
  // instead of the wall-clock time since the previous frame (see Run).
  bool fixedStep = false;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();
  // Distinct for every engine made in this process (an address may be reused; this is not).
  uint64_t serial() const { return serial_; }
  static Engine& Get();  // throws when no engine exists

  // One frame on the virtual clock: game, unscaled and real time advance by dt.
  void Step(float dt);
  void StepFrames(int frames, float dt);
  // Real clock: runs frames paced to the target frame rate until Quit, `maxFrames` frames
  // or `maxSeconds` of real time (0 = no limit). Returns the number of frames run.
  // A frame's step is the wall-clock time since the previous one, or with fixedStep exactly
  // 1 / targetFrameRate (the rate at that frame), so frame N shows the same moment of the
  // game on every run however loaded the machine is. Pacing is the same either way: the
  // loop still sleeps to the frame rate and realtimeSinceStartup stays the wall clock, so
  // what measures real time (transfers, the update's watchdog, the frame-rate display)
  // keeps its meaning; a frame slower than its step only slows the game down.
  int64_t Run(int64_t maxFrames = 0, double maxSeconds = 0);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  Scene& scene() { return *scene_; }
  const TimeState& time() const { return time_; }
  TimeState& mutableTime() { return time_; }
  Platform& platform() { return options_.platform; }
  Prefs& prefs() { return *prefs_; }
  RoutineScheduler& routines() { return routines_; }
  int targetFrameRate() const { return options_.targetFrameRate; }
  void SetTargetFrameRate(int fps) { options_.targetFrameRate = fps > 0 ? fps : 60; }
  bool fixedStep() const { return options_.fixedStep; }
  void SetFixedStep(bool on) { options_.fixedStep = on; }

  // Engine systems hook into the frame at a stage; returns an id for RemoveStageHook.
  int AddStageHook(Stage stage, std::function<void()> fn);
  void RemoveStageHook(int id);

  // Application events, delivered to every live component.
  void SendFocus(bool focus);
  void SendPause(bool pause);
  void SendQuit();

  // Destroy at the end of this frame (or now). Works on scene objects and components.
  void Destroy(Object* object);
  void DestroyImmediate(Object* object);

 private:
  friend class SceneObject;
  friend class Component;
  friend class Scene;

  struct Invoke {
    Ref<Component> owner;
    std::string name;
    double due;
    double rate;  // <= 0: once
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct Hook {
    int id;
    Stage stage;
    std::function<void()> fn;
  };

  // Component bookkeeping used by SceneObject / Component.
  void Register(Component* c);
  void Unregister(Component* c);
  void QueueStart(Component* c);
  void Activate(Component* c);    // object became active in hierarchy / component enabled
  void Deactivate(Component* c);  // the reverse
  void DestroyComponentNow(Component* c);
  void DestroyObjectNow(SceneObject* o);
  void Bury(std::unique_ptr<Object> o) { graveyard_.push_back(std::move(o)); }

  void RunStarts();
  void RunUpdates(bool late);
  void RunInvokes();
  void RunHooks(Stage stage);
  void RunDeferredDestroys();
  void CompactComponents();
  void BeginFrame(float dt, double realNow);

  EngineOptions options_;
  uint64_t serial_ = 0;
  Engine* previous_ = nullptr;
  std::unique_ptr<Prefs> prefs_;
  TimeState time_;
  RoutineScheduler routines_;
  std::unique_ptr<Scene> scene_;
  std::vector<Component*> components_;  // every registered component; null slots until compacted
  size_t nullSlots_ = 0;
  std::vector<Component*> startQueue_;
  std::vector<Invoke> invokes_;
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  bool quitRequested_ = false;
  bool quitSent_ = false;
};

// Shorthands on the current engine.
inline void Destroy(Object* o) { Engine::Get().Destroy(o); }
inline void DestroyImmediate(Object* o) { Engine::Get().DestroyImmediate(o); }

}  // namespace engine
