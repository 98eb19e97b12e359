#pragma once
// Animation curves: keyframes with in and out tangents, cubic Hermite between neighbouring
// keys, and a wrap mode before the first and after the last key. Components take their
// easing shapes (camera follow, moves, jumps, field-of-view changes) and clips take their
// channels from these.
//
// In a template a curve is a JSON object:
//   {"keys": [[time, value, inTangent, outTangent] | [time, value] | {"time":…, "value":…,
//             "inTangent":…, "outTangent":…}, …], "preWrapMode": 1, "postWrapMode": 2}
//   {"preset": "linear" | "easeInOut" | "constant", "from": [t0, v0], "to": [t1, v1]}
// Keys are sorted by time on load; a key at the time of an earlier one is dropped (with a
// warning), as two values at one time have no meaning. NaN or infinite numbers refuse the
// whole curve (the field keeps its value).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/field_traits.h"

namespace engine {

// How time outside a curve's keys (or a clip's length) is mapped back in. The numbers are the
// ones the templates and scripts use (once = 1, loop = 2).
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Sorts the keys and drops those at the time of an earlier one.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight line between two keys (tangents = the slope).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Smooth start and stop (flat tangents at both keys).
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // One value over the span.
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  // No keys: 0. One key: its value everywhere. Outside the keys the wrap modes apply
  // (Once, ClampForever and Default clamp to the end keys).
  float Evaluate(float time) const;

  // Index of the new key, or -1 when a key already sits at that time or it is not finite.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }

  WrapMode preWrapMode = WrapMode::ClampForever;
  WrapMode postWrapMode = WrapMode::ClampForever;

  // False (and a reason) when the JSON is not a curve; `out` is left as it was.
  static bool FromJson(const nlohmann::json& j, AnimationCurve& out, std::string* error = nullptr);

 private:
  float EvaluateInside(float time) const;
  std::vector<Keyframe> keys_;
};

// Maps `time` into [0, length] by the wrap mode (Default and Once clamp).
float WrapTime(float time, float length, WrapMode mode);

template <>
struct FieldTraits<AnimationCurve> {
  static bool FromJson(const nlohmann::json& j, AnimationCurve& out, const AssetResolver&) {
    return AnimationCurve::FromJson(j, out);
  }
};

}  // namespace engine
