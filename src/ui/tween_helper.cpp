/*
 * Builds script tweens: a function checks its object, obtains a tween from the runner through
 * Begin and attaches hooks that write a property or call the script. VectorTween carries position,
 * size, scale and alpha, while typing, numbers and paths have update hooks of their own. A null
 * object is logged and gives a null tween, but a missing component throws, and both checks come
 * before Begin so that no half-built tween is left in the runner. The update hooks hold plain
 * pointers or references to their targets, so the runner must not step a tween whose target is
 * gone.
 */
#include "ui/tween_helper.h"

#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/text_typing.h"
#include "engine/tween/tween_path.h"
#include "engine/tween/tween_runner.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "lua/function_call.h"

namespace TweenHelper {

namespace {

using engine::RectTransform;
using engine::Ref;
using engine::Transform;

// The target ties the tween to an object's life; number tweens and timers pass null and depend on
// no object. An absent ease number selects the default ease.
Tween& Begin(const engine::Object* target, std::optional<int> ease, float duration) {
  return engine::TweenRunner::Add()
      .SetUnscaled(true)
      .SetDuration(duration)
      .SetEase(ease ? engine::EaseFromNumber(*ease) : engine::kDefaultEase)
      .SetTarget(target);
}

// A script can leave the function out or hand over one that holds nothing; both count as not
// given.
bool Given(const OptFunction& f) { return f && f->valid(); }

// f(object), once; the function goes with the hook right after the call.
Tween::Hook WithObject(const OptFunction& f, SceneObject* object) {
  // A null hook means there is nothing to call at completion; the tween itself still runs.
  if (!Given(f)) return nullptr;
  // The hook owns a copy of the function, so it outlives the script's call. The object is held by
  // a checked reference and tested again at the end, because it may have been destroyed while the
  // tween ran.
  return [fn = *f, obj = Ref<SceneObject>(object)] {
    if (obj) fn.Call(obj.Get());
  };
}

Tween::Hook WithoutArguments(const OptFunction& f) {
  if (!Given(f)) return nullptr;
  return [fn = *f] { fn.Call(); };
}

// A tween needs a live object; a missing one makes no tween (nil for the script).
bool Present(const void* object, const char* op) {
  // The pointer is tested but not followed, which lets scene objects and transforms share this
  // check.
  if (object) return true;
  engine::Log::Warningf("TweenHelper.{}: the object is nil or destroyed; no tween", op);
  return false;
}

RectTransform& RectOf(SceneObject& object, const char* op) {
  auto* rect = dynamic_cast<RectTransform*>(object.transform());
  // Objects with a plain transform have no anchored position or size delta, so this throws with
  // the operation and object name instead of returning null.
  if (!rect)
    throw std::invalid_argument(std::string("TweenHelper.") + op + ": " + object.GetName() + " has no RectTransform");
  return *rect;
}

// From the value read at the first step to `end`; with isFrom, from `end` (set at once) to
// the value read now.
template <class Get, class Set>
Tween* VectorTween(const engine::Object* target, Get get, Set set, glm::vec3 end, std::optional<int> ease,
                   float duration, bool isFrom, Tween::Hook done) {
  Tween& t = Begin(target, ease, duration);
  // Both ends begin as the given value and one of them is replaced by the current value: `to`
  // right here with isFrom, otherwise `from` at the first step.
  glm::vec3 from = end, to = end;
  bool known = false;
  if (isFrom) {
    // The current value must be read before `end` is written over it, or the tween would have
    // nothing to return to.
    to = get();
    set(end);
    known = true;
  }
  // The captures are copies that live in the hook, and `mutable` lets it keep `from` and `known`
  // between steps. From 100 to 300, e = 0.25 writes 150. At e = 1 the end value itself is written,
  // so rounding cannot leave the property slightly off.
  t.OnUpdate([=](float e) mutable {
     // Reading the start this late means that changes made between the call and the first step are
     // taken into account.
     if (!known) {
       from = get();
       known = true;
     }
     set(e == 1.0f ? to : from + (to - from) * e);
   }).OnComplete(std::move(done));
  return &t;
}

Tween* AnchoredTween(SceneObject* object, float x, float y, std::optional<int> ease, float duration, bool isFrom,
                     Tween::Hook done, const char* op) {
  // The reference is captured by both lambdas and is also the tween's target. The two coordinates
  // travel through VectorTween with z = 0, which is dropped again on writing.
  RectTransform& rect = RectOf(*object, op);
  return VectorTween(
      &rect, [&rect] { return glm::vec3(rect.anchoredPosition(), 0.0f); },
      [&rect](const glm::vec3& v) { rect.SetAnchoredPosition(glm::vec2(v)); }, glm::vec3(x, y, 0.0f), ease, duration,
      isFrom, std::move(done));
}

// Common to the three scale functions, which differ in how they find the transform and in what
// their callback receives.
Tween* ScaleTween(Transform& tr, glm::vec3 end, std::optional<int> ease, float duration, Tween::Hook done) {
  return VectorTween(
      &tr, [&tr] { return tr.localScale(); }, [&tr](const glm::vec3& v) { tr.SetLocalScale(v); }, end, ease, duration,
      false, std::move(done));
}

Tween* Typing(SceneObject* object, const std::string& text, float duration, OptFunction f, bool rich, bool scramble,
              const char* op) {
  if (!Present(object, op)) return nullptr;
  auto* label = object->GetComponent<engine::Text>();
  if (!label) throw std::invalid_argument(std::string("TweenHelper.") + op + ": " + object->GetName() + " has no Text");
  // The label is the target here, not the scene object, and the default ease sets the pace of the
  // typing.
  Tween& t = Begin(label, std::nullopt, duration);
  // The typing state is built once and moves into the hook, which asks it for the string to show
  // at each step; `scramble` selects the random filler for the part still to come.
  t.OnUpdate([label, typing = engine::TextTyping(text, rich), scramble](float e) mutable {
     label->SetText(typing.At(e, scramble));
   }).OnComplete(WithObject(f, object));
  return &t;
}

Tween* NumberTween(float start, float final, float duration, std::optional<int> ease, OptFunction update) {
  Tween& t = Begin(nullptr, ease, duration);
  // Without a usable function the tween still runs its full duration but does no work. From 10 to
  // 20, e = 0.5 calls the function with 15, and e = 1 passes `final` exactly.
  if (Given(update))
    t.OnUpdate([fn = *update, start, final](float e) { fn.Call(e == 1.0f ? final : start + (final - start) * e); });
  return &t;
}

}  // namespace

Tween* MoveXYZ(SceneObject* object, float x, float y, float z, std::optional<int> ease, float duration, OptFunction f,
               std::optional<bool> isFrom) {
  if (!Present(object, "MoveXYZ")) return nullptr;
  Transform* tr = object->transform();
  // An isFrom that the script leaves out counts as false.
  return VectorTween(
      tr, [tr] { return tr->position(); }, [tr](const glm::vec3& v) { tr->SetPosition(v); }, glm::vec3(x, y, z), ease,
      duration, isFrom.value_or(false), WithObject(f, object));
}

Tween* Move(SceneObject* object, float x, float y, std::optional<int> ease, float duration, OptFunction f,
            std::optional<bool> isFrom) {
  if (!Present(object, "Move")) return nullptr;
  return AnchoredTween(object, x, y, ease, duration, isFrom.value_or(false), WithObject(f, object), "Move");
}

Tween* Move2(SceneObject* object, float x, float y, std::optional<int> ease, float duration, OptFunction callback,
             std::optional<bool> isFrom) {
  if (!Present(object, "Move2")) return nullptr;
  return AnchoredTween(object, x, y, ease, duration, isFrom.value_or(false), WithoutArguments(callback), "Move2");
}

Tween* Size(SceneObject* object, float x, float y, std::optional<int> ease, float duration, OptFunction f,
            std::optional<bool> isFrom) {
  if (!Present(object, "Size")) return nullptr;
  // Throws for an object without a rectangle before any tween exists.
  RectTransform& rect = RectOf(*object, "Size");
  return VectorTween(
      &rect, [&rect] { return glm::vec3(rect.sizeDelta(), 0.0f); },
      [&rect](const glm::vec3& v) { rect.SetSizeDelta(glm::vec2(v)); }, glm::vec3(x, y, 0.0f), ease, duration,
      isFrom.value_or(false), WithObject(f, object));
}

Tween* ScaleXYZ(SceneObject* object, float x, float y, float z, std::optional<int> ease, float duration,
                OptFunction f) {
  if (!Present(object, "ScaleXYZ")) return nullptr;
  return ScaleTween(*object->transform(), glm::vec3(x, y, z), ease, duration, WithObject(f, object));
}

Tween* Scale(SceneObject* object, float x, float y, std::optional<int> ease, float duration, OptFunction f) {
  if (!Present(object, "Scale")) return nullptr;
  // The z scale runs to 0 along with the others: from (1, 1, 1) to (2, 2, 0), e = 0.5 gives (1.5,
  // 1.5, 0.5).
  return ScaleTween(RectOf(*object, "Scale"), glm::vec3(x, y, 0.0f), ease, duration, WithObject(f, object));
}

Tween* Scale2(engine::Transform* transform, float x, float y, float z, std::optional<int> ease, float duration,
              OptFunction f) {
  if (!Present(transform, "Scale2")) return nullptr;
  // Works on any transform, with no rectangle required.
  return ScaleTween(*transform, glm::vec3(x, y, z), ease, duration, WithoutArguments(f));
}

Tween* Text(SceneObject* object, const std::string& text, float duration, OptFunction f, std::optional<bool> rich) {
  return Typing(object, text, duration, std::move(f), rich.value_or(false), true, "Text");
}

Tween* ChineseText(SceneObject* object, const std::string& text, float duration, OptFunction f,
                   std::optional<bool> rich) {
  return Typing(object, text, duration, std::move(f), rich.value_or(false), false, "ChineseText");
}

Tween* Number(float start, float final, float duration, OptFunction update) {
  return NumberTween(start, final, duration, std::nullopt, std::move(update));
}

Tween* NumberEase(float start, float final, float duration, std::optional<int> ease, OptFunction update) {
  return NumberTween(start, final, duration, ease, std::move(update));
}

Tween* Empty(int /*value: the timer runs from it to itself*/, float duration, OptFunction f) {
  // Has no update hook and no target, so it just waits out the unscaled duration and then calls f.
  return &Begin(nullptr, std::nullopt, duration).OnComplete(WithoutArguments(f));
}

Tween* Path(SceneObject* object, const std::vector<glm::vec3>& points, std::optional<int> ease, float duration,
            OptFunction f) {
  if (!Present(object, "Path")) return nullptr;
  Transform* tr = object->transform();
  Tween& t = Begin(tr, ease, duration);
  // The empty path doubles as the "not started yet" mark. The list handed over at the first step
  // holds at least the start position, so the path is built once and then reused. With no points
  // given, the start is all it contains.
  t.OnUpdate([tr, points, path = engine::TweenPath()](float e) mutable {
     if (path.points().empty()) {  // the path starts where the object is when the tween starts
       std::vector<glm::vec3> all{tr->localPosition()};
       all.insert(all.end(), points.begin(), points.end());
       path = engine::TweenPath(std::move(all));
     }
     tr->SetLocalPosition(path.At(e));
   }).OnComplete(WithObject(f, object));
  return &t;
}

Tween* Fade(SceneObject* object, float alpha, float duration, OptFunction f) {
  if (!Present(object, "Fade")) return nullptr;
  // The picture takes precedence; an object that has both an Image and a Text fades just the
  // Image.
  engine::Graphic* g = object->GetComponent<engine::Image>();
  if (!g) g = object->GetComponent<engine::Text>();
  if (!g) throw std::invalid_argument("TweenHelper.Fade: " + object->GetName() + " has neither an Image nor a Text");
  // Alpha rides in the x component so that VectorTween can serve a single number; y and z stay 0
  // and are ignored on writing.
  return VectorTween(
      g, [g] { return glm::vec3(g->color().a, 0.0f, 0.0f); },
      [g](const glm::vec3& v) {
        // The colour is read afresh at each step and only its alpha replaced, so a change of red,
        // green or blue made during the fade survives.
        glm::vec4 c = g->color();
        c.a = v.x;
        g->SetColor(c);
      },
      glm::vec3(alpha, 0.0f, 0.0f), std::nullopt, duration, false, WithObject(f, object));
}

void Pause(SceneObject* /*object*/) {}

void KillAll() { engine::TweenRunner::KillAll(); }

void Kill(Tween* tween) { engine::TweenRunner::Kill(tween); }

}  // namespace TweenHelper
