#pragma once
// One-call tweens for the scripts. Every tween built here runs on unscaled time (it goes on
// while the game is paused), takes the script's ease number where one is given (else the
// default ease), and hands back the tween, which the scripts may keep to Kill it. A script
// function given as the completion callback is called once, when the tween completes, and
// released then; a tween that is killed, or whose object is destroyed, never calls it.
// Callable from the scripts. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "lua/ref.h"

namespace engine {
class SceneObject;
class Transform;
class Tween;
}  // namespace engine

namespace TweenHelper {

using engine::SceneObject;
using engine::Tween;
using OptFunction = std::optional<lua::Function>;

// World position to (x, y, z); f(object) at the end. With isFrom the tween runs from the
// given value to the current one (and the object jumps to the given value at once).
Tween* MoveXYZ(SceneObject* object, float x, float y, float z, std::optional<int> ease, float duration, OptFunction f,
               std::optional<bool> isFrom);
// Anchored position of the object's rectangle; f(object).
Tween* Move(SceneObject* object, float x, float y, std::optional<int> ease, float duration, OptFunction f,
            std::optional<bool> isFrom);
// As Move, with a callback that gets no arguments.
Tween* Move2(SceneObject* object, float x, float y, std::optional<int> ease, float duration, OptFunction callback,
             std::optional<bool> isFrom);
// Size delta of the object's rectangle; f(object).
Tween* Size(SceneObject* object, float x, float y, std::optional<int> ease, float duration, OptFunction f,
            std::optional<bool> isFrom);
// Local scale to (x, y, z); f(object).
Tween* ScaleXYZ(SceneObject* object, float x, float y, float z, std::optional<int> ease, float duration, OptFunction f);
// Local scale of the object's rectangle to (x, y, 0); f(object).
Tween* Scale(SceneObject* object, float x, float y, std::optional<int> ease, float duration, OptFunction f);
// Local scale of a transform to (x, y, z); f() without arguments.
Tween* Scale2(engine::Transform* transform, float x, float y, float z, std::optional<int> ease, float duration,
              OptFunction f);
// Types `text` into the object's text over the duration, the part still to come shown as
// random digits; markup tags kept whole when rich. f(object).
Tween* Text(SceneObject* object, const std::string& text, float duration, OptFunction f, std::optional<bool> rich);
// As Text, without the digits (plain typing).
Tween* ChineseText(SceneObject* object, const std::string& text, float duration, OptFunction f,
                   std::optional<bool> rich);
// A value from start to final; update(value) after every step, nothing at the end.
Tween* Number(float start, float final, float duration, OptFunction update);
Tween* NumberEase(float start, float final, float duration, std::optional<int> ease, OptFunction update);
// A timer of `duration` seconds; f() at the end.
Tween* Empty(int value, float duration, OptFunction f);
// Local position of the object's rectangle from where it is along the points, in order, by
// straight segments; f(object).
Tween* Path(SceneObject* object, const std::vector<glm::vec3>& points, std::optional<int> ease, float duration,
            OptFunction f);
// The alpha of the object's picture, or of its text when it has no picture; f(object).
Tween* Fade(SceneObject* object, float alpha, float duration, OptFunction f);
// Does nothing.
void Pause(SceneObject* object);
// Stops every running tween without completing it.
void KillAll();
// Stops the tween without completing it, if it is still running.
void Kill(Tween* tween);

}  // namespace TweenHelper
