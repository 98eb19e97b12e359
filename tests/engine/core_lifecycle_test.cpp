// Component hooks, activation, destroy and weak handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"

using namespace engine;

namespace {

// Null until the Lifecycle fixture points it at its own vector. Note writes through it unchecked,
// so a Recorder may run its hooks only while that vector is alive.
std::vector<std::string>* g_events;

// Writes down each hook as it runs, so tests can compare whole sequences and notice a hook that is
// missing, doubled or out of place.
struct Recorder : Component {
  COVE_TYPE_NAME(Recorder)
  std::string tag = "r";
  // With the default tag, OnCreate leaves "r:create".
  void Note(const char* what) { g_events->push_back(tag + ":" + what); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  // Hands over the events and leaves the list empty, so each check sees only what happened since
  // the last call.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::vector<std::string> events;  // before the engine: its teardown still records hooks
  Engine engine;
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInFrameOrder) {
  auto* obj = engine.scene().Create("a");
  // On an active object create and enable run inside AddComponent, while start waits for the next
  // frame.
  obj->AddComponent<Recorder>();
  EXPECT_EQ(Take(), (V{"r:create", "r:enable"}));
  engine.Step(0.1f);
  EXPECT_EQ(Take(), (V{"r:start", "r:update", "r:late"}));
  engine.Step(0.1f);
  EXPECT_EQ(Take(), (V{"r:update", "r:late"}));
  // The object still takes part in the coming frame, so update and late precede disable and
  // destroy in the list below.
  engine.Destroy(obj);
  EXPECT_FALSE(obj->IsDestroyed()) << "destroy waits for the end of the frame";
  engine.Step(0.1f);
  EXPECT_EQ(Take(), (V{"r:update", "r:late", "r:disable", "r:destroy"}));
}

TEST_F(Lifecycle, InactiveObjectDefersCreateUntilActivated) {
  auto* obj = engine.scene().Create("a");
  obj->SetActive(false);
  // The component exists from here on, but no hook runs while its object is inactive, not even
  // create.
  auto* r = obj->AddComponent<Recorder>();
  engine.Step(0.1f);
  EXPECT_TRUE(Take().empty());
  obj->SetActive(true);
  EXPECT_EQ(Take(), (V{"r:create", "r:enable"}));
  engine.Step(0.1f);
  EXPECT_EQ(Take(), (V{"r:start", "r:update", "r:late"}));
  // Disabling runs OnDisable at once and stops the updates. The component is not destroyed, so no
  // destroy event follows.
  r->SetEnabled(false);
  EXPECT_EQ(Take(), (V{"r:disable"}));
  engine.Step(0.1f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, ParentDeactivationReachesChildren) {
  auto* parent = engine.scene().Create("p");
  auto* child = engine.scene().Create("c", parent->transform());
  child->AddComponent<Recorder>();
  // Drops the create and enable events, so the next check covers the deactivation alone.
  Take();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag stays true; only its state within the hierarchy changes. That is why
  // reactivating the parent is enough to enable it again.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(Take(), (V{"r:disable"}));
  EXPECT_EQ(engine.scene().Find("c"), nullptr) << "lookups see active objects only";
  parent->SetActive(true);
  EXPECT_EQ(Take(), (V{"r:enable"}));
  EXPECT_EQ(engine.scene().Find("p/c"), child);
}

TEST_F(Lifecycle, WeakRefsTestFalseOnceDestroyed) {
  auto* obj = engine.scene().Create("a");
  auto* r = obj->AddComponent<Recorder>();
  Ref<SceneObject> ro(obj);
  Ref<Recorder> rc(r);
  // A handle to a derived type converts to one of the base type and follows the same component.
  Ref<Component> rbase = rc;
  EXPECT_TRUE(ro && rc && rbase);
  // Destroying the object also takes its components, so handles to both kinds turn false at once,
  // without a Step.
  engine.DestroyImmediate(obj);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rbase);
  EXPECT_EQ(engine.scene().Find("a"), nullptr);
  engine.Step(0.1f);  // memory is released at the end of the frame; handles stay false
  EXPECT_FALSE(rc);
}

TEST_F(Lifecycle, DestroyInsideUpdateIsSafe) {
  struct SelfDestroy : Component {
    // Destroys its own object while its OnUpdate is still running, so the engine must not free the
    // component's memory before the hook returns.
    void OnUpdate() override { Engine::Get().DestroyImmediate(sceneObject()); }
  };
  Ref<SceneObject> a(engine.scene().Create("a"));
  a->AddComponent<SelfDestroy>();
  auto* b = engine.scene().Create("b");
  b->AddComponent<Recorder>();
  engine.Step(0.1f);
  // The second frame checks that the update loop no longer reaches the destroyed component.
  engine.Step(0.1f);
  EXPECT_FALSE(a);
  EXPECT_EQ(engine.scene().Find("a"), nullptr);
  EXPECT_EQ(engine.scene().Find("b"), b);
}

// A component made after the frame's starts ran and destroyed in the same frame is freed at
// its end: it never starts, and the next frame does not reach it (the sanitizer suites see it).
TEST_F(Lifecycle, AComponentMadeAndDestroyedInOneFrameNeverStarts) {
  const int hook = engine.AddStageHook(Stage::LateUpdate, [&] {
    // The hook runs in every frame's LateUpdate stage; this guard makes it create the object in
    // one frame only.
    if (Time::frameCount() != 1) return;
    auto* o = engine.scene().Create("late");
    o->AddComponent<Recorder>();
    engine.DestroyImmediate(o);
  });
  engine.Step(0.1f);
  // Nothing is created in this extra frame. It would show a late start, or a step into the
  // component that was already freed.
  engine.Step(0.1f);
  engine.RemoveStageHook(hook);
  EXPECT_EQ(Take(), (V{"r:create", "r:enable", "r:disable", "r:destroy"})) << "and no start";
}

// Throws from every update. The engine has to catch this, log the hook and type names, and carry
// on with the other components.
struct Faulty : Component {
  COVE_TYPE_NAME(Faulty)
  void OnUpdate() override { throw std::runtime_error("broken"); }
};

TEST_F(Lifecycle, AThrowingHookIsReportedAndTheFrameGoesOn) {
  engine.scene().Create("bad")->AddComponent<Faulty>();
  engine.scene().Create("good")->AddComponent<Recorder>();
  engine::LogCapture cap;
  // A posted function that throws is held to the same rule: its error is logged during Step and
  // the frame goes on.
  engine::MainThread::Post([] { throw std::runtime_error("posted"); });
  // Clears the create and enable events of the good object, so that the frame's own hooks are
  // compared alone.
  Take();
  engine.Step(0.1f);
  EXPECT_EQ(Take(), (V{"r:start", "r:update", "r:late"}));
  EXPECT_TRUE(cap.Has(LogLevel::Error, "OnUpdate of Faulty failed: broken"));
  EXPECT_TRUE(cap.Contains("posted"));
}

// Throws from all three application hooks, each with its own text, so the log shows which one
// failed.
struct FaultyApp : Component {
  COVE_TYPE_NAME(FaultyApp)
  void OnApplicationFocus(bool) override { throw std::runtime_error("focus broken"); }
  void OnApplicationPause(bool) override { throw std::runtime_error("pause broken"); }
  void OnApplicationQuit() override { throw std::runtime_error("quit broken"); }
};

// Records the application hooks it hears, with the flag turned into a word: focus false becomes
// "blur" and pause true becomes "pause".
struct AppHooks : Component {
  COVE_TYPE_NAME(AppHooks)
  std::vector<std::string> heard;
  void OnApplicationFocus(bool f) override { heard.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { heard.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { heard.push_back("quit"); }
};

TEST_F(Lifecycle, ThrowingApplicationHooksAreReportedAndTheOthersStillHear) {
  engine.scene().Create("bad")->AddComponent<FaultyApp>();
  auto* good = engine.scene().Create("good")->AddComponent<AppHooks>();
  engine::LogCapture cap;
  engine.SendFocus(false);
  engine.SendPause(true);
  engine.SendQuit();
  // No Step runs in between, so the Send calls reach the components directly and don't wait for a
  // frame.
  EXPECT_EQ(good->heard, (std::vector<std::string>{"blur", "pause", "quit"}));
  for (const char* line :
       {"OnApplicationFocus of FaultyApp failed: focus broken", "OnApplicationPause of FaultyApp failed: pause broken",
        "OnApplicationQuit of FaultyApp failed: quit broken"})
    EXPECT_TRUE(cap.Has(LogLevel::Error, line)) << line;
}

TEST_F(Lifecycle, FindsByNamePathTagAndType) {
  auto* root = engine.scene().Create("Canvas");
  root->SetTag("Canvas");
  auto* mid = engine.scene().Create("UINormalRoot", root->transform());
  auto* leaf = engine.scene().Create("Panel", mid->transform());
  leaf->AddComponent<Recorder>();
  // A bare name is found at any depth, but a name with slashes is read as a path that must begin
  // at a root object.
  EXPECT_EQ(engine.scene().Find("Panel"), leaf);
  EXPECT_EQ(engine.scene().Find("Canvas/UINormalRoot/Panel"), leaf);
  EXPECT_EQ(engine.scene().Find("UINormalRoot/Panel"), nullptr) << "paths start at a root";
  EXPECT_EQ(engine.scene().FindWithTag("Canvas"), root);
  EXPECT_NE(engine.scene().FindComponent<Recorder>(), nullptr);
  EXPECT_NE(engine.scene().FindComponent("Recorder"), nullptr);
  // The search starts at the root and goes down through its descendants; the Recorder sits two
  // levels below.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), leaf->GetComponent<Recorder>());
  EXPECT_EQ(leaf->transform()->GetSiblingIndex(), 0);
}

TEST_F(Lifecycle, KeptObjectsSurviveSceneLoad) {
  auto* kept = engine.scene().Create("GameManager");
  engine.scene().DontDestroyOnLoad(kept);
  auto* gone = engine.scene().Create("Level");
  // The load destroys this object, so the test checks a weak handle afterwards instead of reading
  // the raw pointer.
  Ref<SceneObject> goneRef(gone);
  engine.scene().Load("Next");
  EXPECT_EQ(engine.scene().Find("GameManager"), kept);
  EXPECT_FALSE(goneRef);
}

TEST_F(Lifecycle, InvokesAreBoundToTheComponent) {
  auto* obj = engine.scene().Create("a");
  auto* r = obj->AddComponent<Recorder>();
  int once = 0, repeat = 0;
  // With steps of 0.1 the delay of 0.25 has passed by the third one, and the remaining steps must
  // not call it again.
  r->Invoke("once", 0.25f, [&] { ++once; });
  r->InvokeRepeating("tick", 0.1f, 0.1f, [&] { ++repeat; });
  for (int i = 0; i < 5; ++i) engine.Step(0.1f);  // t = 0.5
  EXPECT_EQ(once, 1);
  // The calls fall due at 0.1, 0.2 and so on up to 0.5. Asking for at least four leaves room for
  // rounding in the summed time.
  EXPECT_GE(repeat, 4);
  EXPECT_TRUE(r->IsInvoking("tick"));
  int before = repeat;
  // Destroying the component must cancel its repeating call, so the count stays the same in the
  // next frame.
  engine.DestroyImmediate(r);
  engine.Step(0.1f);
  EXPECT_EQ(repeat, before);
}

TEST(Transform, WorldAndLocalValues) {
  Engine engine;
  auto* p = engine.scene().Create("p");
  auto* c = engine.scene().Create("c", p->transform());
  p->transform()->SetLocalPosition({10, 0, 0});
  p->transform()->SetLocalScale({2, 2, 2});
  c->transform()->SetLocalPosition({1, 1, 0});
  // The parent's scale applies to the child's local position before its offset is added: 10 + 2 *
  // 1 = 12 for x and 0 + 2 * 1 = 2 for y.
  EXPECT_FLOAT_EQ(c->transform()->position().x, 12);
  EXPECT_FLOAT_EQ(c->transform()->position().y, 2);
  // With true the world placement is kept, so without a parent the local values take over the
  // world ones: x = 12 and scale 2.
  c->transform()->SetParent(nullptr, true);
  EXPECT_FLOAT_EQ(c->transform()->localPosition().x, 12);
  EXPECT_FLOAT_EQ(c->transform()->localScale().x, 2);
  // With false the local values are kept instead. Local x stays 12 and the object moves in the
  // world, to 10 + 2 * 12 = 34.
  c->transform()->SetParent(p->transform(), false);
  EXPECT_FLOAT_EQ(c->transform()->localPosition().x, 12);
  auto* d = engine.scene().Create("d", p->transform());
  // d was added after c, so moving it to the front pushes c from index 0 to 1.
  d->transform()->SetAsFirstSibling();
  EXPECT_EQ(p->transform()->GetChild(0), d->transform());
  EXPECT_EQ(c->transform()->GetSiblingIndex(), 1);
}

}  // namespace
