/*
 * Counts down each frame to a script call and reports touches that land outside a chosen object.
 * OnUpdate handles the touch first, because it refills the countdown and its click function may
 * destroy the tip, and only then counts down. TriggerTick switches the countdown on or off and
 * refills it.
 */
#include "ui/global_tip.h"

#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "lua/function_call.h"

namespace Tessel {

void GlobalTip::TriggerTick(bool flag) {
  _isUpdate = flag;
  _tick = _waitTime;
}

engine::SceneObject* GlobalTip::GetFirstCastObject(glm::vec2 position) {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) return nullptr;
  for (const engine::RaycastResult& r : es->RaycastAll(position))
    if (r.valid()) return r.gameObject.Get();
  return nullptr;
}

void GlobalTip::OnStart() {
  // Overwrites what _equalObj held before the start, so another object has to be set after this.
  if (_checkClickObj) _equalObj = sceneObject();
}

void GlobalTip::OnUpdate() {
  if (engine::Input::touchCount() > 0) {
    _tick = _waitTime;
    if (_checkClickObj) {
      engine::SceneObject* hit = GetFirstCastObject(engine::Input::GetTouch(0).position);
      if ((!hit || hit != _equalObj.Get()) && _clickFunc.valid()) _clickFunc.Call();
      if (IsDestroyed()) return;  // the click closed the tip
    }
  }
  if (!_isUpdate) return;
  _tick -= engine::Time::deltaTime();
  if (_tick > 0) return;
  // Refilled before the call, so a function that calls TriggerTick or sets _tick has the last
  // word.
  _tick = _waitTime;
  if (_func.valid()) _func.Call();
}

void GlobalTip::OnDestroy() {
  _func.Reset();
  _clickFunc.Reset();
}

}  // namespace Tessel
