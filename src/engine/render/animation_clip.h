#pragma once
// Animation clips: a length, a loop flag, events and curve channels. A channel drives one
// value of an object of the animated tree (found by its path below the animated object, ""
// for the object itself): its local position, scale or Euler rotation per axis, its colour
// per component, or its active flag (on while the curve is above 0.5).
//
// In a template a clip is a JSON object:
//   {"name": "run", "length": 1.0, "loop": true,
//    "events": [{"time": 0.2, "functionName": "OnMoveStart", "intParameter": 1}
//               | {… "stringParameter": "x"} | {… "floatParameter": 0.5}],
//    "curves": [{"path": "body", "property": "localPosition.x", "curve": {…}}]}
// Without "length" the clip lasts until its last key or event. An event calls the method of
// that name on the components of the animated object, with the parameter it carries.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/message.h"
#include "engine/render/curve.h"

namespace engine {

struct AnimationEvent {
  std::string functionName;
  float time = 0;
  MessageArg parameter;  // int, float or string; none passes an int 0
};

enum class ClipProperty {
  PositionX,
  PositionY,
  PositionZ,
  ScaleX,
  ScaleY,
  ScaleZ,
  RotationX,
  RotationY,
  RotationZ,
  ColorR,
  ColorG,
  ColorB,
  ColorA,
  Active,
};

// "localPosition.x" … ; false for a name that is not a channel.
bool ParseClipProperty(std::string_view name, ClipProperty& out);

struct ClipChannel {
  std::string path;
  ClipProperty property = ClipProperty::PositionX;
  AnimationCurve curve;
};

struct AnimationClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<AnimationEvent> events;  // sorted by time
  std::vector<ClipChannel> curves;

  static bool FromJson(const nlohmann::json& j, AnimationClip& out, std::string* error = nullptr);
};

template <>
struct FieldTraits<AnimationClip> {
  static bool FromJson(const nlohmann::json& j, AnimationClip& out, const AssetResolver&) {
    return AnimationClip::FromJson(j, out);
  }
};

}  // namespace engine
