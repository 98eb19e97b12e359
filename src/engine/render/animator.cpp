/*
 * Plays one state per layer, each with its own clip player and clock. SyncLayers fits playing_ to
 * the layers and starts their default states, Enter binds a state's clip to its layer's player and
 * sets the clock, and Advance moves the clocks, samples the clips and fires their events. OnUpdate
 * drives Advance once per frame. A running state is remembered by index and its clip by pointer,
 * so Advance checks both against the current lists before using them.
 */
#include "engine/render/animator.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr size_t kMaxStates = 1024;

// Only the name is required. A missing clip stays empty, which FindClip reads as a clip named like
// the state.
bool ReadState(const json& j, AnimatorState& s) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return false;
  s.name = j["name"].get<std::string>();
  if (auto it = j.find("clip"); it != j.end()) {
    if (!it->is_string()) return false;
    s.clip = it->get<std::string>();
  }
  if (auto it = j.find("speed"); it != j.end()) {
    if (!it->is_number() || !std::isfinite(it->get<double>())) return false;
    s.speed = it->get<float>();
  }
  return true;
}

}  // namespace

// "states" must be present, though it may be an empty array. The default state's name is not
// checked against the list; SyncLayers falls back to the first state when it is unknown. `out`
// changes only on success.
bool FieldTraits<AnimatorLayer>::FromJson(const json& j, AnimatorLayer& out, const AssetResolver&) {
  if (!j.is_object()) return false;
  AnimatorLayer layer;
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string()) return false;
    layer.name = it->get<std::string>();
  }
  if (auto it = j.find("defaultState"); it != j.end()) {
    if (!it->is_string()) return false;
    layer.defaultState = it->get<std::string>();
  }
  auto states = j.find("states");
  if (states == j.end() || !states->is_array() || states->size() > kMaxStates) return false;
  layer.states.resize(states->size());
  for (size_t i = 0; i < states->size(); ++i)
    if (!ReadState((*states)[i], layer.states[i])) return false;
  out = std::move(layer);
  return true;
}

// The result points into `clips` and holds only until that vector is changed. Of clips sharing a
// name the first is found.
const AnimationClip* Animator::FindClip(const AnimatorState& s) const {
  const std::string& name = s.clip.empty() ? s.name : s.clip;
  for (const AnimationClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

// Does its work only when the number of layers has changed; layers already in a state keep it, and
// one without states is not started.
void Animator::SyncLayers() {
  if (playing_.size() == layers.size()) return;
  playing_.resize(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    if (playing_[i].state >= 0 || layers[i].states.empty()) continue;
    int state = 0;
    for (size_t s = 0; s < layers[i].states.size(); ++s)
      if (layers[i].states[s].name == layers[i].defaultState) state = static_cast<int>(s);
    Enter(i, state, 0);
  }
}

// Both indexes must be valid; the callers see to that. A normalizedTime of 0.5 in a clip of 2
// seconds sets the clock to 1.0.
void Animator::Enter(size_t layer, int state, float normalizedTime) {
  Playing& p = playing_[layer];
  const AnimatorState& s = layers[layer].states[static_cast<size_t>(state)];
  const AnimationClip* clip = FindClip(s);
  // An animator without any clips stays silent, as its states then run without clips.
  if (!clip && !clips.empty())
    Log::Warningf("Animator on '{}': state '{}' has no clip named '{}'", GetName(), s.name,
                  s.clip.empty() ? s.name : s.clip);
  p.state = state;
  p.time = clip ? static_cast<double>(normalizedTime) * clip->length : 0.0;
  p.fresh = true;
  p.player.Bind(sceneObject(), clip);
}

bool Animator::HasState(int layer, const std::string& state) const {
  if (layer < 0 || layer >= layerCount()) return false;
  for (const AnimatorState& s : layers[static_cast<size_t>(layer)].states)
    if (s.name == state) return true;
  return false;
}

// A negative layer searches the layers in order and stops at the first that has the state;
// otherwise only the given layer is looked at. SyncLayers runs first so that playing_ has an entry
// for each layer.
bool Animator::Play(const std::string& state, int layer, float normalizedTime) {
  SyncLayers();
  for (int l = layer < 0 ? 0 : layer; l < layerCount() && (layer < 0 || l == layer); ++l) {
    const auto& states = layers[static_cast<size_t>(l)].states;
    for (size_t s = 0; s < states.size(); ++s) {
      if (states[s].name != state) continue;
      Playing& p = playing_[static_cast<size_t>(l)];
      // Negative infinity means: leave the state running if it is already current, else start it
      // at 0. NaN and positive infinity also start at 0, but restart a current state.
      const bool keep = std::isinf(normalizedTime) && normalizedTime < 0;
      if (keep && p.state == static_cast<int>(s)) return true;
      Enter(static_cast<size_t>(l), static_cast<int>(s),
            keep || !std::isfinite(normalizedTime) ? 0.0f : normalizedTime);
      return true;
    }
  }
  Log::Warningf("Animator.Play on '{}': no state '{}'{}", GetName(), state,
                layer < 0 ? std::string() : " on layer " + std::to_string(layer));
  return false;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (layer < 0 || static_cast<size_t>(layer) >= playing_.size() || static_cast<size_t>(layer) >= layers.size())
    return info;
  const Playing& p = playing_[static_cast<size_t>(layer)];
  // A state of layers replaced since it started is no longer there to name.
  if (p.state < 0 || static_cast<size_t>(p.state) >= layers[static_cast<size_t>(layer)].states.size()) return info;
  const AnimatorState& s = layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
  info.name = s.name;
  info.speed = s.speed;
  if (const AnimationClip* clip = p.player.clip()) {
    info.length = clip->length;
    info.loop = clip->loop;
    // Not wrapped: 3 seconds into a 2 second clip gives 1.5. A clip of length 0 counts as finished
    // after its first step.
    info.normalizedTime = clip->length > 0 ? static_cast<float>(p.time / clip->length) : (p.fresh ? 0.0f : 1.0f);
  } else {
    info.normalizedTime = p.fresh ? 0.0f : 1.0f;
  }
  return info;
}

std::vector<std::string> Animator::GetCurrentAnimatorClipNames(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= playing_.size()) return {};
  if (const AnimationClip* clip = playing_[static_cast<size_t>(layer)].player.clip()) return {clip->name};
  return {};
}

void Animator::Advance(float dt) {
  SyncLayers();
  for (size_t l = 0; l < playing_.size(); ++l) {
    Playing& p = playing_[l];
    if (p.state < 0 || static_cast<size_t>(p.state) >= layers[l].states.size()) continue;
    const AnimatorState& s = layers[l].states[static_cast<size_t>(p.state)];
    const AnimationClip* clip = p.player.clip();
    // The clip list was replaced since the state started: find its clip again.
    if (clip && (clips.empty() || clip < clips.data() || clip >= clips.data() + clips.size())) {
      // The clock is kept, so the clip found by name carries on from the same time.
      p.player.Bind(sceneObject(), clip = FindClip(s));
    }
    const double from = p.time;
    p.time += static_cast<double>(dt) * speed * s.speed;
    const bool fresh = p.fresh;
    // Cleared before the events fire, so that a handler calling Play can set it again for the new
    // state.
    p.fresh = false;
    if (!clip) continue;
    const WrapMode wrap = clip->loop ? WrapMode::Loop : WrapMode::Once;
    p.player.Sample(ClipPlayer::ClipTime(*clip, p.time, wrap));
    // Gets the unwrapped clock before and after the step, while Sample gets the time mapped into
    // the clip.
    p.player.FireEvents(from, p.time, fresh, wrap);
    // An event handler may destroy this animator, after which the remaining layers must not be
    // touched.
    if (IsDestroyed()) return;
  }
}

// Default states start here already, so the current state can be asked for before the first
// update.
void Animator::OnEnable() { SyncLayers(); }

void Animator::OnUpdate() {
  const TimeState& t = Engine::Get().time();
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace engine
