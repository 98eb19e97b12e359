/*
 * Reads an animation clip from JSON, checking types and ranges and stopping at the first error.
 * AnimationClip::FromJson fills a local clip: name and loop flag first, then events and curves
 * through ReadList, which hands each entry to ReadEvent or ReadChannel, and last the length, whose
 * default needs both lists. The caller's clip is written only after everything has passed.
 */
#include "engine/render/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr size_t kMaxEntries = 4096;  // events or channels of one clip

constexpr std::pair<std::string_view, ClipProperty> kProperties[] = {
    {"localPosition.x", ClipProperty::PositionX},
    {"localPosition.y", ClipProperty::PositionY},
    {"localPosition.z", ClipProperty::PositionZ},
    {"localScale.x", ClipProperty::ScaleX},
    {"localScale.y", ClipProperty::ScaleY},
    {"localScale.z", ClipProperty::ScaleZ},
    {"localEulerAngles.x", ClipProperty::RotationX},
    {"localEulerAngles.y", ClipProperty::RotationY},
    {"localEulerAngles.z", ClipProperty::RotationZ},
    {"color.r", ClipProperty::ColorR},
    {"color.g", ClipProperty::ColorG},
    {"color.b", ClipProperty::ColorB},
    {"color.a", ClipProperty::ColorA},
    {"active", ClipProperty::Active},
};

// The bound lies just below the largest float (about 3.4e38), so the cast cannot overflow: 1e39 is
// a finite double but is refused. On failure `out` keeps its value, which lets callers set a
// default first.
bool FiniteNumber(const json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadEvent(const json& j, AnimationEvent& e, std::string& error) {
  if (!j.is_object() || !j.contains("functionName") || !j["functionName"].is_string()) {
    error = "an event needs 'functionName' (a string)";
    return false;
  }
  e.functionName = j["functionName"].get<std::string>();
  if (auto it = j.find("time"); it != j.end() && (!FiniteNumber(*it, e.time) || e.time < 0)) {
    error = fmt::format("event '{}': 'time' must be a finite number, 0 or more", e.functionName);
    return false;
  }
  // An event carries one parameter, looked for in the order string, float, int. With both
  // stringParameter and intParameter present the string is taken and the int is not even checked.
  if (auto it = j.find("stringParameter"); it != j.end()) {
    if (!it->is_string()) {
      error = fmt::format("event '{}': 'stringParameter' must be a string", e.functionName);
      return false;
    }
    e.parameter = MessageArg(it->get<std::string>());
  } else if (auto fit = j.find("floatParameter"); fit != j.end()) {
    float f = 0;
    if (!FiniteNumber(*fit, f)) {
      error = fmt::format("event '{}': 'floatParameter' must be a finite number", e.functionName);
      return false;
    }
    e.parameter = MessageArg(f);
  } else if (auto iit = j.find("intParameter"); iit != j.end()) {
    // A number written as 2.0 is held as floating point by the JSON library and is refused here.
    if (!iit->is_number_integer()) {
      error = fmt::format("event '{}': 'intParameter' must be a whole number", e.functionName);
      return false;
    }
    e.parameter = MessageArg(iit->get<int>());
  }
  return true;
}

bool ReadChannel(const json& j, ClipChannel& c, std::string& error) {
  if (!j.is_object() || !j.contains("property") || !j["property"].is_string()) {
    error = "a curve channel needs 'property' (a string)";
    return false;
  }
  const std::string prop = j["property"].get<std::string>();
  // Resolved before the curve is read, so that a curve error can name a known property.
  if (!ParseClipProperty(prop, c.property)) {
    error = fmt::format("unknown property '{}'", prop);
    return false;
  }
  if (auto it = j.find("path"); it != j.end()) {
    if (!it->is_string()) {
      error = "a channel's 'path' must be a string";
      return false;
    }
    c.path = it->get<std::string>();
  }
  auto curve = j.find("curve");
  std::string curveError;
  if (curve == j.end() || !AnimationCurve::FromJson(*curve, c.curve, &curveError)) {
    error = fmt::format("channel '{}': {}", prop, curve == j.end() ? "'curve' is missing" : curveError);
    return false;
  }
  return true;
}

// A missing key is valid and leaves the list empty. The size is checked before the resize, so an
// oversized array allocates nothing. After a failed entry `out` stays partly filled, and FromJson
// then discards the whole clip.
template <class T, class F>
bool ReadList(const json& j, const char* key, std::vector<T>& out, F read, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_array() || it->size() > kMaxEntries) {
    error = fmt::format("'{}' must be an array of at most {} entries", key, kMaxEntries);
    return false;
  }
  out.resize(it->size());
  for (size_t i = 0; i < it->size(); ++i)
    if (!read((*it)[i], out[i], error)) return false;
  return true;
}

// Curves ending at 0.8 and an event at 1.2 give 1.2; a clip with neither keys nor events gives 0.
float NaturalLength(const AnimationClip& clip) {
  float end = 0;
  for (const auto& c : clip.curves)
    if (!c.curve.keys().empty()) end = std::max(end, c.curve.keys().back().time);
  for (const auto& e : clip.events) end = std::max(end, e.time);
  return end;
}

}  // namespace

// The match is exact, including case; `out` is left alone when no name fits.
bool ParseClipProperty(std::string_view name, ClipProperty& out) {
  for (auto [n, p] : kProperties)
    if (n == name) {
      out = p;
      return true;
    }
  return false;
}

bool AnimationClip::FromJson(const json& j, AnimationClip& out, std::string* errorOut) {
  AnimationClip clip;
  std::string error;
  bool ok = j.is_object();
  if (!ok) error = "a clip is an object";
  if (ok) {
    if (auto it = j.find("name"); it != j.end()) {
      if (it->is_string())
        clip.name = it->get<std::string>();
      else
        ok = false, error = "'name' must be a string";
    }
  }
  if (ok) {
    if (auto it = j.find("loop"); it != j.end()) {
      if (it->is_boolean())
        clip.loop = it->get<bool>();
      else
        ok = false, error = "'loop' must be true or false";
    }
  }
  // The && chain stops at the first failing list, so `error` holds the message of that one entry.
  ok = ok && ReadList(j, "events", clip.events, ReadEvent, error) &&
       ReadList(j, "curves", clip.curves, ReadChannel, error);
  if (ok) {
    // Set first as the default; a given "length" then replaces it, even with a shorter one: keys
    // up to 2.0 and a "length" of 1.0 give 1.0.
    clip.length = NaturalLength(clip);
    if (auto it = j.find("length"); it != j.end() && (!FiniteNumber(*it, clip.length) || clip.length < 0))
      ok = false, error = "'length' must be a finite number, 0 or more";
  }
  if (!ok) {
    if (errorOut)
      *errorOut = error;
    else
      Log::Warningf("AnimationClip '{}': {}", clip.name, error);
    return false;
  }
  // Stable, so events with the same time stay in the order of the JSON array.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  out = std::move(clip);
  return true;
}

}  // namespace engine
