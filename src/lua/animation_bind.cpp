// The animator and the legacy animation component as the scripts see them.
#include <string>
#include <vector>

#include "engine/render/animation.h"
#include "engine/render/animator.h"
#include "engine/render/curve.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {

using engine::Animation;
using engine::Animator;
using engine::AnimatorStateInfo;

// A function pointer carries no default arguments, so each argument count a script may use needs a
// wrapper of its own. The three are registered under one name and told apart by count:
// a:Play("Run", 0) passes self, state and layer, which fits Play2 alone.
bool Play1(Animator& a, const std::string& state) { return a.Play(state); }
bool Play2(Animator& a, const std::string& state, int layer) { return a.Play(state, layer); }
bool Play3(Animator& a, const std::string& state, int layer, float t) { return a.Play(state, layer, t); }
float AnimatorSpeed(Animator& a) { return a.speed; }
void SetAnimatorSpeed(Animator& a, float v) { a.speed = v; }
int UpdateMode(Animator& a) { return static_cast<int>(a.updateMode); }
// Takes 2 as UnscaledTime and 1 as AnimatePhysics; other numbers, negative ones included, become
// Normal, so a script cannot store a value outside the enum. UpdateMode hands out the enum's own
// number, so these cases must stay in step with the engine's values.
void SetUpdateMode(Animator& a, int v) {
  a.updateMode = v == 2 ? engine::AnimatorUpdateMode::UnscaledTime
                        : (v == 1 ? engine::AnimatorUpdateMode::AnimatePhysics : engine::AnimatorUpdateMode::Normal);
}
int LayerCount(Animator& a) { return a.layerCount(); }
bool HasState(Animator& a, int layer, const std::string& s) { return a.HasState(layer, s); }
// Returns by value, so the result is not a reference into the animator.
AnimatorStateInfo StateInfo(Animator& a, int layer) { return a.GetCurrentAnimatorStateInfo(layer); }
std::vector<std::string> ClipNames(Animator& a, int layer) { return a.GetCurrentAnimatorClipNames(layer); }

// These have no setters, so a script line such as info.speed = 2 ends in NewIndexFn's error.
float InfoTime(AnimatorStateInfo& i) { return i.normalizedTime; }
float InfoLength(AnimatorStateInfo& i) { return i.length; }
float InfoSpeed(AnimatorStateInfo& i) { return i.speed; }
bool InfoLoop(AnimatorStateInfo& i) { return i.loop; }
std::string InfoName(AnimatorStateInfo& i) { return i.name; }
bool InfoIsName(AnimatorStateInfo& i, const std::string& n) { return i.IsName(n); }

bool AnimPlay0(Animation& a) { return a.Play(); }
bool AnimPlay1(Animation& a, const std::string& clip) { return a.Play(clip); }
void AnimStop(Animation& a) { a.Stop(); }
// Bound as the property isPlaying, while the one-clip form is the method IsPlaying. Both sit in
// the same methods table, and only the case of the first letter keeps their keys apart.
bool AnimIsPlaying0(Animation& a) { return a.isPlaying(); }
bool AnimIsPlaying1(Animation& a, const std::string& clip) { return a.IsPlaying(clip); }
int WrapModeOf(Animation& a) { return static_cast<int>(a.wrapMode); }
// Accepts just the listed numbers, because the cast would take any int. Another value, say 3, is
// dropped without an error and the old mode stays.
void SetWrapModeOf(Animation& a, int v) {
  if (v == 0 || v == 1 || v == 2 || v == 4 || v == 8) a.wrapMode = static_cast<engine::WrapMode>(v);
}
using engine::AnimationCurve;
float Evaluate(AnimationCurve& c, float t) { return c.Evaluate(t); }
int KeyCount(AnimationCurve& c) { return c.length(); }
int AddKey(AnimationCurve& c, float t, float v) { return c.AddKey(t, v); }
// Registered as a plain static under New, the same name that Constructor would use.
AnimationCurve MakeCurve() { return {}; }

float AnimSpeed(Animation& a) { return a.speed; }
void SetAnimSpeed(Animation& a, float v) { a.speed = v; }

}  // namespace

void AnimationTypes(State& s) {
  Class<AnimationCurve>(s, "AnimationCurve")
      .Static<&MakeCurve>("New")
      .Static<&AnimationCurve::Linear>("Linear")
      .Static<&AnimationCurve::EaseInOut>("EaseInOut")
      .Static<&AnimationCurve::Constant>("Constant")
      .Method<&Evaluate>("Evaluate")
      .Method<&AddKey>("AddKey")
      .Property<&KeyCount>("length");
  Class<AnimatorStateInfo>(s, "AnimatorStateInfo")
      .Property<&InfoTime>("normalizedTime")
      .Property<&InfoLength>("length")
      .Property<&InfoSpeed>("speed")
      .Property<&InfoLoop>("loop")
      .Property<&InfoName>("name")
      .Method<&InfoIsName>("IsName");
  // Base opens Component under this name and creates it if no binder has yet, so the order of
  // binders is free. The name must be the same everywhere: binding one C++ type under a second
  // name throws.
  Class<Animator>(s, "Animator")
      .Base<engine::Component>("Component")
      .Method<&Play1>("Play")
      .Method<&Play2>("Play")
      .Method<&Play3>("Play")
      .Method<&HasState>("HasState")
      .Method<&StateInfo>("GetCurrentAnimatorStateInfo")
      .Method<&ClipNames>("GetCurrentAnimatorClipNames")
      .Property<&AnimatorSpeed, &SetAnimatorSpeed>("speed")
      .Property<&UpdateMode, &SetUpdateMode>("updateMode")
      .Property<&LayerCount>("layerCount");
  Class<Animation>(s, "Animation")
      .Base<engine::Component>("Component")
      .Method<&AnimPlay0>("Play")
      .Method<&AnimPlay1>("Play")
      .Method<&AnimStop>("Stop")
      .Method<&AnimIsPlaying1>("IsPlaying")
      .Property<&AnimIsPlaying0>("isPlaying")
      .Property<&WrapModeOf, &SetWrapModeOf>("wrapMode")
      .Property<&AnimSpeed, &SetAnimSpeed>("speed");
}

}  // namespace lua::bind
