#pragma once
// The animator: named states on layers, each state playing a clip of the animator's own
// list at a speed. Every frame (while enabled) each layer's current state advances by the
// frame time (game time, or unscaled time in UnscaledTime mode) × the animator's speed × the
// state's speed, samples its clip and fires the clip's events passed over, which call the
// method of the event's name on this object's components.
//
// In a template:
//   {"type": "Animator", "speed": 1, "updateMode": 0,
//    "clips": [{clip, see animation_clip.h}, …],
//    "layers": [{"name": "Base Layer", "defaultState": "idle",
//                "states": [{"name": "idle", "clip": "idle", "speed": 1}, …]}]}
// A state without "clip" plays the clip of its own name. A layer enters its default state
// (else its first) when the animator is first enabled, unless a state was played before.
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/animation_clip.h"
#include "engine/render/clip_player.h"

namespace engine {

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

struct AnimatorState {
  std::string name;
  std::string clip;  // empty: the clip named like the state
  float speed = 1;
};

struct AnimatorLayer {
  std::string name;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorState> states;
};

// What the scripts read of a layer's current state.
struct AnimatorStateInfo {
  std::string name;          // "" when the layer plays nothing
  float normalizedTime = 0;  // time / clip length: 1.0 per completed loop, past 1 once done
  float length = 0;          // of the clip, seconds
  float speed = 1;           // of the state
  bool loop = false;
  bool IsName(const std::string& n) const { return !name.empty() && n == name; }
};

class Animator : public Component {
 public:
  COVE_TYPE_NAME(Animator)

  std::vector<AnimationClip> clips;
  std::vector<AnimatorLayer> layers;
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  // Plays the state (on `layer`, or the first layer that has it when -1) from
  // `normalizedTime`; without one, a state already playing goes on and another starts at
  // 0. A state no layer has is logged and nothing changes. False then.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
  bool Play(const std::string& state, int layer = -1, float normalizedTime = kKeepTime);
  bool HasState(int layer, const std::string& state) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The clips the layer's current state plays (none, or its one clip).
  std::vector<std::string> GetCurrentAnimatorClipNames(int layer) const;
  int layerCount() const { return static_cast<int>(layers.size()); }

  // Advances every layer by `dt` seconds (before speeds): the frame's step, and for tools.
  void Advance(float dt);

  void OnEnable() override;
  void OnUpdate() override;

 private:
  struct Playing {
    int state = -1;
    double time = 0;     // seconds into the state, growing across loops
    bool fresh = false;  // started since the last step: events at the start time fire
    ClipPlayer player;
  };
  const AnimationClip* FindClip(const AnimatorState& s) const;
  void Enter(size_t layer, int state, float normalizedTime);
  void SyncLayers();

  std::vector<Playing> playing_;  // one per layer
};

// Template loading of the animator's layers (its clips load through FieldTraits<AnimationClip>).
template <>
struct FieldTraits<AnimatorLayer> {
  static bool FromJson(const nlohmann::json& j, AnimatorLayer& out, const AssetResolver&);
};

template <class D>
void Describe(D& d, Of<Animator>) {
  d.template Base<Component>("Component")
      .TemplateOnly()
      .template Field<&Animator::clips>("clips")
      .TemplateOnly()
      .template Field<&Animator::layers>("layers")
      .template Field<&Animator::speed>("speed")
      // Scripts give the mode as a number their binding maps.
      .TemplateOnly()
      .template Field<&Animator::updateMode>("updateMode")
      .template Property<&Animator::layerCount>("layerCount")
      .template Method<&Animator::HasState>("HasState")
      .template Method<&Animator::GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo")
      .template Method<&Animator::GetCurrentAnimatorClipNames>("GetCurrentAnimatorClipNames");
}

}  // namespace engine
