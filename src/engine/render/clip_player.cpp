/*
 * Plays an animation clip on a tree of objects. Bind turns channel paths into targets, one for
 * each object however many channels drive it; Sample evaluates the curves into the targets'
 * scratch values and then writes each object's properties together. ClipTime folds a growing
 * playback time into the clip for Sample, while FireEvents takes the unfolded times and works out
 * the cycles itself. The player points into the clip's curves, so the clip must stay alive and its
 * curve list unchanged while bound.
 */
#include "engine/render/clip_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/color_animatable.h"

namespace engine {

namespace {

// Bits of Target::touched: the properties that the current Sample has put in the scratch values
// and must write back.
enum Touched : unsigned { kPosition = 1, kScale = 2, kRotation = 4, kColor = 8, kActive = 16 };

constexpr int kMaxCyclesPerStep = 64;  // a huge step over a short looping clip fires no flood

Component* ColorTargetOf(SceneObject* o) {
  for (auto& c : o->components())
    if (!c->IsDestroyed() && dynamic_cast<ColorAnimatable*>(c.get())) return c.get();
  return nullptr;
}

}  // namespace

void ClipPlayer::Bind(SceneObject* root, const AnimationClip* clip) {
  // Counted up before the early return, so that clearing the player also tells a running
  // FireEvents to stop.
  ++generation_;
  root_ = root;
  clip_ = clip;
  targets_.clear();
  bound_.clear();
  if (!root || !clip) return;
  for (const ClipChannel& ch : clip->curves) {
    Transform* t = ch.path.empty() ? root->transform() : root->transform()->Find(ch.path);
    if (!t) continue;
    // Channels of the same object share a target, so its x, y and z curves end in one write
    // instead of three.
    size_t index = 0;
    while (index < targets_.size() && targets_[index].transform.Get() != t) ++index;
    if (index == targets_.size()) {
      Target target;
      target.object = t->sceneObject();
      target.transform = t;
      target.color = ColorTargetOf(t->sceneObject());
      // Read once here and not in Sample: a clip that drives only the z rotation keeps writing the
      // x and y angles found at this moment, over changes made to them since.
      target.euler = t->localEulerAngles();
      targets_.push_back(target);
    }
    bound_.push_back({&ch, index});
  }
}

void ClipPlayer::Sample(float clipTime) {
  if (bound_.empty()) return;
  for (Target& t : targets_) t.touched = 0;
  for (const Bound& b : bound_) {
    Target& t = targets_[b.target];
    Transform* tr = t.transform.Get();
    if (!tr) continue;
    const float v = b.channel->curve.Evaluate(clipTime);
    const auto p = b.channel->property;
    // The chain of comparisons and the index subtraction need ClipProperty to keep its order:
    // position, scale, rotation, colour, then the rest, with the components of each side by side.
    if (p <= ClipProperty::PositionZ) {
      // The first channel of a property loads the current value, so components without a channel
      // keep what the object has.
      if (!(t.touched & kPosition)) t.position = tr->localPosition(), t.touched |= kPosition;
      t.position[static_cast<int>(p) - static_cast<int>(ClipProperty::PositionX)] = v;
    } else if (p <= ClipProperty::ScaleZ) {
      if (!(t.touched & kScale)) t.scale = tr->localScale(), t.touched |= kScale;
      t.scale[static_cast<int>(p) - static_cast<int>(ClipProperty::ScaleX)] = v;
    } else if (p <= ClipProperty::RotationZ) {
      t.touched |= kRotation;
      t.euler[static_cast<int>(p) - static_cast<int>(ClipProperty::RotationX)] = v;
    } else if (p <= ClipProperty::ColorA) {
      auto* c = dynamic_cast<ColorAnimatable*>(t.color.Get());
      if (!c) continue;
      if (!(t.touched & kColor)) t.tint = c->AnimatedColor(), t.touched |= kColor;
      t.tint[static_cast<int>(p) - static_cast<int>(ClipProperty::ColorR)] = v;
    } else {
      t.active = v, t.touched |= kActive;
    }
  }
  for (Target& t : targets_) {
    Transform* tr = t.transform.Get();
    if (!tr || !t.touched) continue;
    if (t.touched & kPosition) tr->SetLocalPosition(t.position);
    if (t.touched & kScale) tr->SetLocalScale(t.scale);
    if (t.touched & kRotation) tr->SetLocalEulerAngles(t.euler);
    if (t.touched & kColor)
      if (auto* c = dynamic_cast<ColorAnimatable*>(t.color.Get())) c->SetAnimatedColor(t.tint);
    // Comes after the object's other values, so an object switched on here already has this
    // sample's pose and colour.
    if (t.touched & kActive)
      if (SceneObject* o = t.object.Get()) o->SetActive(t.active > 0.5f);
  }
}

float ClipPlayer::ClipTime(const AnimationClip& clip, double playbackTime, WrapMode wrap) {
  if (!(clip.length > 0) || !std::isfinite(playbackTime)) return 0;
  if (wrap == WrapMode::Loop || wrap == WrapMode::PingPong) {
    // With a length of 2, time 3.5 is in cycle 1 at 1.5; Loop gives 1.5, PingPong runs odd cycles
    // backwards and gives 0.5. Time 2 is already the start of cycle 1, so Loop gives 0 there.
    const double cycles = std::floor(playbackTime / clip.length);
    double t = std::clamp(playbackTime - cycles * clip.length, 0.0, static_cast<double>(clip.length));
    if (wrap == WrapMode::PingPong && std::fmod(cycles, 2.0) != 0) t = clip.length - t;
    return static_cast<float>(t);
  }
  return static_cast<float>(std::clamp(playbackTime, 0.0, static_cast<double>(clip.length)));
}

bool ClipPlayer::Fire(const AnimationEvent& e) {
  SceneObject* root = root_.Get();
  if (!root) return false;
  // The receiver may call Bind or destroy the root, so the count is taken before the message and
  // compared after it; false tells FireEvents to stop.
  const uint64_t generation = generation_;
  if (root->SendMessage(e.functionName, e.parameter) == 0)
    Log::Warningf("AnimationEvent '{}' of clip '{}' on '{}' has no receiver: no component has that method",
                  e.functionName, clip_ ? clip_->name : std::string(), root->GetName());
  return generation == generation_ && root_;
}

void ClipPlayer::FireEvents(double from, double to, bool includeFrom, WrapMode wrap) {
  if (!clip_ || clip_->events.empty() || !root_ || !std::isfinite(from) || !std::isfinite(to)) return;
  if (to < from) std::swap(from, to);
  const double length = clip_->length;
  const bool cyclic = (wrap == WrapMode::Loop || wrap == WrapMode::PingPong) && length > 0;
  // Open at the start and closed at the end: steps that each begin where the last one ended fire
  // an event on the border once.
  auto inWindow = [&](double t) { return (t > from || (includeFrom && t == from)) && t <= to; };
  // Copy: a receiver may replace the clips the player points into.
  const std::vector<AnimationEvent> events = clip_->events;
  if (!cyclic) {
    for (const AnimationEvent& e : events)
      if (e.time <= length + 1e-6 && inWindow(e.time) && !Fire(e)) return;
    return;
  }
  const double firstCycle = std::floor(from / length), lastCycle = std::floor(to / length);
  if (std::fabs(firstCycle) > 1e15 || std::fabs(lastCycle) > 1e15) return;  // no time left to resolve events in
  const long long first = static_cast<long long>(firstCycle);
  // Cycles past the cap are skipped, and their events are not made up for in a later step.
  const long long last = std::min(static_cast<long long>(lastCycle), first + kMaxCyclesPerStep);
  for (long long cycle = first; cycle <= last; ++cycle) {
    const bool backwards = wrap == WrapMode::PingPong && cycle % 2 != 0;
    // Backward cycles walk the list from its end, so events sorted by time still fire in playback
    // order.
    for (size_t i = 0; i < events.size(); ++i) {
      const AnimationEvent& e = backwards ? events[events.size() - 1 - i] : events[i];
      // A ping-pong turn is one moment: the event at the turning end fires once there.
      if (wrap == WrapMode::PingPong && (backwards ? e.time >= length : (cycle > 0 && e.time <= 0))) continue;
      // With a length of 2, an event at 0.5 falls at 2 + 1.5 = 3.5 in the backward cycle 1, and at
      // 4.5 in cycle 2.
      const double at = cycle * length + (backwards ? length - e.time : e.time);
      if (e.time <= length && inWindow(at) && !Fire(e)) return;
    }
  }
}

}  // namespace engine
