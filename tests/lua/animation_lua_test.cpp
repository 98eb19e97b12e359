// The animator, the legacy animation component and curves as the scripts drive them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"

namespace {

// The state "run" plays a clip with a different name, so a test can tell state names from clip
// names. The two components animate different properties, position and scale, so neither hides the
// other's effect.
const char* kActor = R"({
  "name": "Actor",
  "components": [
    { "type": "Animator", "layers": [ { "states": [ { "name": "idle" }, { "name": "run", "clip": "run_fast" } ] } ],
      "clips": [ { "name": "idle", "loop": true, "length": 1 },
                 { "name": "run_fast", "length": 0.5,
                   "curves": [ { "property": "localPosition.x", "curve": { "preset": "linear", "from": [0, 0], "to": [0.5, 1] } } ] } ] },
    { "type": "Animation", "playAutomatically": false,
      "clips": [ { "name": "spin", "length": 1,
                   "curves": [ { "property": "localScale.x", "curve": { "preset": "linear", "from": [0, 1], "to": [1, 2] } } ] } ] }
  ]
})";

TEST(AnimationScripts, PlayStatesReadTheirTimeAndRunLegacyClips) {
  engine::Engine engine;
  std::string error;
  auto tmpl = engine::ObjectTemplate::Parse(kActor, "Actor", &error);
  ASSERT_TRUE(tmpl) << error;
  engine::SceneObject* actor = tmpl->Instantiate();
  lua::State state;
  shell::BindAll(state);
  lua::Push(state.L(), actor);
  lua_setglobal(state.L(), "actor");
  // The script sets up both players before any frame runs: the animator on unscaled time at double
  // speed, the legacy clip to play once. The curve rises from 0 to 4 over 2 seconds, giving 2 at
  // time 1. AddKey returns the new key's index, or -1 when that time is taken.
  ASSERT_TRUE(state.DoString(R"(
    anim = actor:GetComponent("Animator")
    legacy = actor:GetComponent("Animation")
    assert(anim:GetCurrentAnimatorStateInfo(0):IsName("idle"), "default state")
    assert(anim:Play("run") and not anim:Play("fly"), "known and unknown states")
    assert(anim:GetCurrentAnimatorClipNames(0)[1] == "run_fast")
    anim.updateMode = 2
    anim.speed = 2
    legacy.wrapMode = 1
    assert(legacy:Play("spin") and legacy:IsPlaying("spin"))
    local c = AnimationCurve.Linear(0, 0, 2, 4)
    assert(c:Evaluate(1) == 2 and c.length == 2, "curve")
    assert(c:AddKey(1, 0) == 1 and c:AddKey(1, 5) == -1, "one key per time")
  )"));
  engine::Time::SetTimeScale(0);  // unscaled: the animator runs on, the legacy clip waits
  // Two frames of 0.0625 at speed 2 advance the animator 0.25 s into a 0.5 s clip: normalized time
  // 0.5, and x halfway from 0 to 1.
  engine.StepFrames(2, 0.0625f);
  engine::Time::SetTimeScale(1);
  ASSERT_TRUE(state.DoString(R"(
    local info = anim:GetCurrentAnimatorStateInfo(0)
    assert(math.abs(info.normalizedTime - 0.5) < 1e-6 and info.length == 0.5 and not info.loop, "state time")
    assert(math.abs(actor.transform.localPosition.x - 0.5) < 1e-6, "animated position")
    assert(legacy.isPlaying and actor.transform.localScale.x == 1, "paused with the game")
  )"));
  // 1.5 s of scaled time overruns the one-second clip, which must stop and keep its end value, 2.
  engine.StepFrames(3, 0.5f);
  ASSERT_TRUE(state.DoString(R"(
    assert(not legacy.isPlaying and actor.transform.localScale.x == 2, "once: stops at the end")
  )"));
}

}  // namespace
