/*
 * Drives the frame loop and owns the lifetime of scene objects and components. Components sit in a
 * flat list of raw pointers that the update and event passes walk by index, while starts, invokes
 * and destroys wait in queues of their own. Destroying runs the hooks, empties the component's
 * slot and moves the memory to a graveyard, so pointers held further up the call stack stay
 * readable. Step closes each frame by draining the destroy queue, compacting the lists and then
 * freeing the graveyard, in that order.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "engine/core/guarded.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"

namespace engine {

namespace {
// Top of a chain of engines linked through previous_; each destructor puts back the engine that
// was current before it, so nested engines must end in reverse order.
Engine* g_current = nullptr;

}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  static uint64_t serials = 0;
  serial_ = ++serials;
  std::string prefsPath = options_.prefsPath;
  if (prefsPath.empty()) prefsPath = options_.platform.persistentDataPath + "/prefs.sqlite";
  prefs_ = std::make_unique<Prefs>(prefsPath);
  previous_ = g_current;
  g_current = this;
  MainThread::SetMainThread();
  MainThread::Clear();
  Input::Reset();
  // Made after g_current is set, so Current() already answers with this engine while the scene is
  // built.
  scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
  // Tear the scene down with its hooks so components release what they hold.
  for (SceneObject* root : scene_->Roots()) DestroyObjectNow(root);
  // Routines, invokes and buried objects go while the scene still exists; destroying the roots
  // above also needs it, since it moves objects out of the scene's list.
  routines_.Collect();
  invokes_.clear();
  graveyard_.clear();
  scene_.reset();
  MainThread::Clear();
  g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

Engine& Engine::Get() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

void Engine::Register(Component* c) {
  // The remembered index lets Unregister find the entry without a search; CompactComponents must
  // keep it up to date.
  c->slot_ = components_.size();
  components_.push_back(c);
}

void Engine::Unregister(Component* c) {
  if (c->slot_ < components_.size() && components_[c->slot_] == c) {
    // Emptied instead of erased: a pass may be walking the list by index, and erasing would shift
    // later components under it.
    components_[c->slot_] = nullptr;
    ++nullSlots_;
  }
  c->slot_ = SIZE_MAX;
  c->live_ = false;
}

void Engine::QueueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  startQueue_.push_back(c);
}

void Engine::Activate(Component* c) {
  c->live_ = true;
  c->OnEnable();
  // OnEnable may have destroyed the component, which must then not be queued.
  if (!c->IsDestroyed() && !c->destroying_) QueueStart(c);
}

void Engine::Deactivate(Component* c) {
  // Cleared before the hook, so a destroy from inside OnDisable does not call OnDisable a second
  // time.
  c->live_ = false;
  c->OnDisable();
}

void Engine::DestroyComponentNow(Component* c) {
  if (c->IsDestroyed() || c->destroying_) return;
  // Set before any hook runs, so a hook that destroys its own component again returns at the check
  // above.
  c->destroying_ = true;
  if (c->live_) Deactivate(c);
  if (c->created_) c->OnDestroy();
  routines_.StopAll(c);
  // Marked, not erased, since this may be called from an invoke while RunInvokes is walking the
  // list.
  for (auto& inv : invokes_)
    if (inv.owner.Get() == c) inv.cancelled = true;
  Unregister(c);
  // Waiting to start (made after this frame's starts ran): the component is freed at the end
  // of the frame, so the next frame's starts must not find it.
  if (c->startQueued_) std::erase(startQueue_, c);
  c->MarkDestroyed();
  // The transform stays in its object's list and is freed together with the object.
  if (SceneObject* o = c->owner_; o && c != o->transform_) {
    auto& list = o->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) {
      Bury(std::move(*it));
      list.erase(it);
    }
  }
}

void Engine::DestroyObjectNow(SceneObject* o) {
  if (!o || o->IsDestroyed()) return;
  // Kept in a local because each child detaches from this transform as it is destroyed.
  auto children = o->transform_->children();
  for (Transform* child : children) DestroyObjectNow(child->sceneObject());
  // Components in reverse order of addition; the transform (slot 0) last.
  for (size_t i = o->components_.size(); i-- > 0;) {
    // A hook may remove other components and shrink the list. With slots 0 to 2, if destroying
    // slot 2 also destroys slot 1, one entry is left, so i = 1 is skipped and the transform at 0
    // follows.
    if (i >= o->components_.size()) continue;
    DestroyComponentNow(o->components_[i].get());
  }
  o->transform_->DetachFromParent();
  o->MarkDestroyed();
  auto& objs = scene_->objects_;
  auto it = std::find_if(objs.begin(), objs.end(), [o](auto& p) { return p.get() == o; });
  if (it != objs.end()) Bury(std::move(*it));  // leaves a null slot, compacted at frame end
}

void Engine::Destroy(Object* object) {
  if (!object || object->IsDestroyed()) return;
  if (auto* o = dynamic_cast<SceneObject*>(object)) o->pendingDestroy_ = true;
  // An object queued twice is still destroyed once, as DestroyImmediate ignores one already
  // marked.
  destroyQueue_.emplace_back(object);
}

void Engine::DestroyImmediate(Object* object) {
  if (!object || object->IsDestroyed()) return;
  if (auto* o = dynamic_cast<SceneObject*>(object)) {
    DestroyObjectNow(o);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->owner_ && c == c->owner_->transform_) {
      Log::Warning("A transform is destroyed with its scene object, not on its own");
      return;
    }
    DestroyComponentNow(c);
  } else {
    object->MarkDestroyed();
  }
}

int Engine::AddStageHook(Stage stage, std::function<void()> fn) {
  hooks_.push_back({nextHookId_, stage, std::move(fn)});
  return nextHookId_++;
}

void Engine::RemoveStageHook(int id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Engine::RunHooks(Stage stage) {
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].stage == stage) Guarded("A stage hook", std::string_view("the engine"), hooks_[i].fn);
}

void Engine::BeginFrame(float dt, double realNow) {
  time_.frameCount += 1;
  time_.unscaledDeltaTime = dt;
  // With dt 0.02 and timeScale 0.5, game time moves 0.01 while unscaled time moves 0.02.
  time_.deltaTime = dt * time_.timeScale;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;
  time_.realtimeSinceStartup = realNow;
}

void Engine::RunStarts() {
  std::vector<Component*> batch;
  // Taking the whole queue first means a component queued by another's OnStart starts next frame.
  batch.swap(startQueue_);
  for (Component* c : batch) {
    if (c->IsDestroyed() || c->destroying_) continue;
    // Cleared before the live test; otherwise QueueStart would refuse a component that was
    // disabled while waiting and is enabled later.
    c->startQueued_ = false;
    if (!c->live_ || c->started_) continue;  // re-queued when enabled again
    c->started_ = true;
    Guarded("OnStart", c, [c] { c->OnStart(); });
  }
}

void Engine::RunUpdates(bool late) {
  // The count is fixed up front, so components added during the pass wait for the next one.
  // Indexing also survives the list reallocating.
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c || !c->live_ || !c->started_) continue;
    if (late)
      Guarded("OnLateUpdate", c, [c] { c->OnLateUpdate(); });
    else
      Guarded("OnUpdate", c, [c] { c->OnUpdate(); });
  }
}

void Engine::RunInvokes() {
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled || !invokes_[i].owner) continue;
    if (time_.time < invokes_[i].due) continue;
    // Copy: the call may add invokes (reallocating the list).
    auto fn = invokes_[i].fn;
    const std::string name = invokes_[i].name;
    // Rescheduled before the call and at most once per frame. Due at 1.0 with rate 0.5, a frame at
    // 1.7 calls it once and sets 1.5, so the next frame calls it again and sets 2.0.
    if (invokes_[i].rate > 0)
      invokes_[i].due += invokes_[i].rate;
    else
      invokes_[i].cancelled = true;
    Guarded("Invoke", std::string_view(name), fn);
  }
  std::erase_if(invokes_, [](const Invoke& inv) { return inv.cancelled || !inv.owner; });
}

void Engine::RunDeferredDestroys() {
  // Destroy hooks may queue more destroys; run until the queue is empty.
  while (!destroyQueue_.empty()) {
    // Moved out because hooks append to destroyQueue_ while the batch is being walked.
    auto batch = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : batch)
      if (Object* o = ref.Get()) DestroyImmediate(o);
  }
}

void Engine::CompactComponents() {
  if (nullSlots_ == 0) return;
  size_t w = 0;
  for (size_t r = 0; r < components_.size(); ++r) {
    if (Component* c = components_[r]) {
      // Slides live entries down in order and renumbers them: A, null, B becomes A at 0 and B at
      // 1.
      c->slot_ = w;
      components_[w++] = c;
    }
  }
  components_.resize(w);
  nullSlots_ = 0;
  std::erase_if(scene_->objects_, [](auto& p) { return !p; });
}

void Engine::Step(float dt) {
  double realNow = time_.realtimeSinceStartup + dt;
  BeginFrame(dt, realNow);
  MainThread::Drain();
  Input::BeginFrame(time_.unscaledTime);
  RunHooks(Stage::Input);
  RunStarts();
  RunUpdates(false);
  RunHooks(Stage::Update);
  routines_.ResumeFrameWaits(time_.frameCount, time_.time, time_.realtimeSinceStartup);
  RunInvokes();
  RunUpdates(true);
  RunHooks(Stage::LateUpdate);
  RunHooks(Stage::Layout);
  RunHooks(Stage::Render);
  routines_.ResumeEndOfFrame();
  RunDeferredDestroys();
  routines_.Collect();
  CompactComponents();
  // Freed last, when the start batch and the update passes that may hold raw pointers to buried
  // components are over.
  graveyard_.clear();
}

void Engine::StepFrames(int frames, float dt) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Step(dt);
}

int64_t Engine::Run(int64_t maxFrames, double maxSeconds) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last = start;
  const double baseReal = time_.realtimeSinceStartup;
  int64_t frames = 0;
  while (!quitRequested_) {
    const auto frameStart = clock::now();
    double dt = 1.0 / options_.targetFrameRate;
    // The first frame has no predecessor to measure from, so it takes the nominal step, 1/60 s at
    // 60 fps.
    if (frames > 0 && !options_.fixedStep) {
      dt = std::chrono::duration<double>(frameStart - last).count();
      dt = std::min(dt, 1.0 / 3.0);  // a stall (debugger, swap) must not jump game time far
    }
    last = frameStart;
    // Step() advances real time by dt; set it to the wall clock instead.
    time_.realtimeSinceStartup = baseReal + std::chrono::duration<double>(frameStart - start).count() - dt;
    Step(static_cast<float>(dt));
    ++frames;
    if (maxFrames > 0 && frames >= maxFrames) break;
    if (maxSeconds > 0 && std::chrono::duration<double>(clock::now() - start).count() >= maxSeconds) break;
    // Counted from the frame's start, so work time is part of the wait: at 60 fps a 10 ms frame
    // sleeps about 6.7 ms. A late frame does not sleep, and the lost time is not made up.
    auto next = frameStart + std::chrono::duration_cast<clock::duration>(
                                 std::chrono::duration<double>(1.0 / options_.targetFrameRate));
    std::this_thread::sleep_until(next);
  }
  return frames;
}

void Engine::SendFocus(bool focus) {
  // Unlike updates, application events also reach live components that have not started yet.
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = components_[i]; c && c->live_)
      Guarded("OnApplicationFocus", c, [c, focus] { c->OnApplicationFocus(focus); });
}

void Engine::SendPause(bool pause) {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = components_[i]; c && c->live_)
      Guarded("OnApplicationPause", c, [c, pause] { c->OnApplicationPause(pause); });
}

void Engine::SendQuit() {
  // Later calls do nothing, so components hear of the quit once per engine.
  if (quitSent_) return;
  quitSent_ = true;
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = components_[i]; c && c->live_) Guarded("OnApplicationQuit", c, [c] { c->OnApplicationQuit(); });
}

}  // namespace engine
