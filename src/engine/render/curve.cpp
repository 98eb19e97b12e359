/*
 * Builds curves from keys, presets or JSON and evaluates them by cubic interpolation between
 * neighbouring keys. The constructor and AddKey keep the keys sorted by time with no time twice,
 * which the segment search and its division by the key distance rely on. Evaluate settles short
 * lists and times outside the keys, wrapping through WrapTime where the mode repeats, before
 * EvaluateInside does the arithmetic. FromJson goes through readers that return false with an
 * error text, and replaces the caller's curve only when everything was read.
 */
#include "engine/render/curve.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr size_t kMaxKeys = 4096;  // a template's curve; more is not an authored shape

// The sort is stable, so of several keys at one time the first given stays.
void SortAndDedupe(std::vector<Keyframe>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  auto last = std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) {
    if (a.time != b.time) return false;
    Log::Warningf("AnimationCurve: a second key at time {} is dropped", b.time);
    return true;
  });
  keys.erase(last, keys.end());
}

bool Finite(const json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // A float ends near 3.4e38, so 1e39 is refused here rather than converted out of range. `out`
  // keeps its value on failure.
  if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
  out = static_cast<float>(d);
  return true;
}

// Parts the JSON leaves out keep the values `k` came with. After a failure `k` may be half filled,
// so the caller must drop it.
bool ReadKey(const json& j, Keyframe& k, std::string& error) {
  if (j.is_array()) {
    if (j.size() != 2 && j.size() != 4) {
      error = "a key is [time, value] or [time, value, inTangent, outTangent]";
      return false;
    }
    float* slots[4] = {&k.time, &k.value, &k.inTangent, &k.outTangent};
    for (size_t i = 0; i < j.size(); ++i)
      if (!Finite(j[i], *slots[i])) {
        error = "key values must be finite numbers";
        return false;
      }
    return true;
  }
  if (!j.is_object()) {
    error = "a key is an array or an object";
    return false;
  }
  const std::pair<const char*, float*> names[] = {
      {"time", &k.time}, {"value", &k.value}, {"inTangent", &k.inTangent}, {"outTangent", &k.outTangent}};
  for (auto [name, slot] : names) {
    auto it = j.find(name);
    if (it == j.end()) continue;
    if (!Finite(*it, *slot)) {
      error = fmt::format("key '{}' must be a finite number", name);
      return false;
    }
  }
  return true;
}

// A missing entry is no error and leaves `out` as it was; 3, for example, is refused.
bool ReadWrap(const json& j, const char* name, WrapMode& out, std::string& error) {
  auto it = j.find(name);
  if (it == j.end()) return true;
  if (it->is_number_integer()) {
    int v = it->get<int>();
    if (v == 0 || v == 1 || v == 2 || v == 4 || v == 8) {
      out = static_cast<WrapMode>(v);
      return true;
    }
  }
  error = fmt::format("'{}' must be 0, 1, 2, 4 or 8", name);
  return false;
}

bool ReadPoint(const json& j, const char* name, float& t, float& v, std::string& error) {
  auto it = j.find(name);
  if (it == j.end()) return true;
  if (!it->is_array() || it->size() != 2 || !Finite((*it)[0], t) || !Finite((*it)[1], v)) {
    error = fmt::format("'{}' must be [time, value] with finite numbers", name);
    return false;
  }
  return true;
}

// The caller must have checked that "preset" exists, as reading a missing name from a const object
// is not allowed. Without "from" and "to" the curve runs from (0, 0) to (1, 1).
bool ReadPreset(const json& j, AnimationCurve& out, std::string& error) {
  if (!j["preset"].is_string()) {
    error = "'preset' must be a string";
    return false;
  }
  const std::string preset = j["preset"].get<std::string>();
  float t0 = 0, v0 = 0, t1 = 1, v1 = 1;
  if (!ReadPoint(j, "from", t0, v0, error) || !ReadPoint(j, "to", t1, v1, error)) return false;
  if (preset == "linear")
    out = AnimationCurve::Linear(t0, v0, t1, v1);
  else if (preset == "easeInOut")
    out = AnimationCurve::EaseInOut(t0, v0, t1, v1);
  else if (preset == "constant") {
    // Without "value" the constant is the value of "from": "from": [0, 3] holds 3. From "to" only
    // the time is used.
    float value = v0;
    if (auto it = j.find("value"); it != j.end() && !Finite(*it, value)) {
      error = "'value' must be a finite number";
      return false;
    }
    out = AnimationCurve::Constant(t0, t1, value);
  } else {
    error = fmt::format("unknown preset '{}'", preset);
    return false;
  }
  return true;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { SortAndDedupe(keys_); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // Equal times would divide by zero below; the start value alone is kept.
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart, 0, 0}});
  // With both tangents equal to the slope the cubic is a straight line. Ends given backwards work
  // too: (2, 10) to (0, 0) gives -10 / -2 = 5, and the constructor sorts the keys.
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}});
}

// Returns the new key's index, or -1 with nothing changed when the time or value isn't finite or
// the time is taken. Adding 1.5 to keys at 0, 1 and 2 returns 2. Tangents aren't checked, since an
// infinite one means a step.
int AnimationCurve::AddKey(const Keyframe& key) {
  if (!std::isfinite(key.time) || !std::isfinite(key.value)) return -1;
  auto it =
      std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  const auto index = it - keys_.begin();  // before the insert, which may move the keys
  keys_.insert(it, key);
  return static_cast<int>(index);
}

float WrapTime(float time, float length, WrapMode mode) {
  // Written as a negation so that a NaN length also ends here.
  if (!(length > 0) || !std::isfinite(time)) return 0;
  switch (mode) {
    case WrapMode::Loop: {
      // floor rather than fmod: several times cheaper, and never negative.
      const float u = time / length;
      // For length 2, time -0.5 gives u = -0.25, floor -1 and so 1.5; time 2 gives 0. The clamp
      // catches rounding at the ends.
      return std::clamp((u - std::floor(u)) * length, 0.0f, length);
    }
    case WrapMode::PingPong: {
      float u = time / length;
      float k = std::floor(u);
      float frac = u - k;
      // Odd cycles run backwards: for length 2, time 2.5 gives k = 1, 0.25 turned into 0.75, so
      // 1.5. The test is against 0 because a negative odd k leaves -1.
      if (std::fmod(k, 2.0f) != 0) frac = 1.0f - frac;  // fmod: k may be past any integer type
      return frac * length;
    }
    default:
      return std::clamp(time, 0.0f, length);
  }
}

float AnimationCurve::Evaluate(float time) const {
  const size_t n = keys_.size();
  if (n == 0) return 0;
  // NaN compares false with everything and would slip past the range checks below.
  if (n == 1 || std::isnan(time)) return keys_[0].value;
  const float first = keys_.front().time, last = keys_.back().time;
  if (time < first) {
    if (preWrapMode != WrapMode::Loop && preWrapMode != WrapMode::PingPong) return keys_.front().value;
    time = first + WrapTime(time - first, last - first, preWrapMode);
  } else if (time > last) {
    if (postWrapMode != WrapMode::Loop && postWrapMode != WrapMode::PingPong) return keys_.back().value;
    // Wrapping counts from the first key: with keys from 1 to 3 looping, time 4.5 is 3.5 past the
    // first, wraps to 1.5 and reads at 2.5. A time exactly on the last key isn't wrapped and gives
    // that key's value.
    time = first + WrapTime(time - first, last - first, postWrapMode);
  }
  return EvaluateInside(time);
}

// Needs at least two keys and a time within them. The search leaves out the first and last key, so
// a key exists on both sides even at the very end, where the last segment is used.
float AnimationCurve::EvaluateInside(float time) const {
  // The segment whose end key is the first one after `time`.
  auto hi =
      std::upper_bound(keys_.begin() + 1, keys_.end() - 1, time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& a = *(hi - 1);
  const Keyframe& b = *hi;
  const float dt = b.time - a.time;
  // An infinite tangent is a step: the value holds until the next key.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return time < b.time ? a.value : b.value;
  const float s = (time - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // Hermite weights; tangents are slopes per unit of time, hence the factor dt. From (0, 0) to (2,
  // 10) with slopes 5, time 0.5 gives s = 0.25 and 1.40625 + 1.5625 - 0.46875 = 2.5.
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// On failure `out` is untouched and the reason goes to `errorOut`, or to the log when that is
// null. A "preset" wins over "keys"; an empty "keys" array is accepted and evaluates to 0.
bool AnimationCurve::FromJson(const json& j, AnimationCurve& out, std::string* errorOut) {
  std::string error;
  AnimationCurve curve;
  bool ok = j.is_object();
  if (!ok) error = "a curve is an object";
  if (ok && j.contains("preset")) {
    ok = ReadPreset(j, curve, error);
  } else if (ok) {
    auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array()) {
      error = "'keys' (an array) is missing";
      ok = false;
    } else if (keys->size() > kMaxKeys) {
      error = fmt::format("more than {} keys", kMaxKeys);
      ok = false;
    } else {
      std::vector<Keyframe> list(keys->size());
      for (size_t i = 0; ok && i < list.size(); ++i) ok = ReadKey((*keys)[i], list[i], error);
      if (ok) curve = AnimationCurve(std::move(list));
    }
  }
  // Read last, because building the curve above replaces the whole object, wrap modes included.
  ok = ok && ReadWrap(j, "preWrapMode", curve.preWrapMode, error) &&
       ReadWrap(j, "postWrapMode", curve.postWrapMode, error);
  if (!ok) {
    if (errorOut)
      *errorOut = error;
    else
      Log::Warningf("AnimationCurve: {}", error);
    return false;
  }
  out = std::move(curve);
  return true;
}

}  // namespace engine
