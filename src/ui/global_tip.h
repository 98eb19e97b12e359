#pragma once
// A timed tip: while it runs (`_isUpdate`), its script function is called every `_waitTime`
// seconds (default 5) without touches; any touch starts the countdown again. With
// `_checkClickObj` (set in the object template) a touch anywhere but on `_equalObj` (the
// tip's own object unless the scripts say otherwise) calls the click function, once a frame
// while the touch lasts: that closes a tip by tapping outside it. Callable from the scripts.
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "lua/ref.h"

namespace engine {
class RectTransform;
class SceneObject;
}  // namespace engine

namespace Tessel {

class GlobalTip : public engine::Component {
 public:
  COVE_TYPE_NAME(GlobalTip)
  lua::Function _func;
  float _waitTime = 5.0f;
  float _tick = 0.0f;
  bool _isUpdate = false;
  engine::Ref<engine::RectTransform> closeRect;
  bool _checkClickObj = false;
  lua::Function _clickFunc;
  engine::Ref<engine::SceneObject> _equalObj;

  std::string Types() const { return std::string(kTypeName); }
  void RegisterCallBack(lua::Function f) { _func = std::move(f); }
  void RegisterClickCB(lua::Function f) { _clickFunc = std::move(f); }
  void TriggerTick(bool flag);
  // The topmost UI object under the screen position, or null.
  static engine::SceneObject* GetFirstCastObject(glm::vec2 position);

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
};

template <class D>
void Describe(D& d, engine::Of<GlobalTip>) {
  d.template Base<engine::Component>("Component")
      .template Field<&GlobalTip::_waitTime>("_waitTime")
      .template Field<&GlobalTip::_isUpdate>("_isUpdate")
      .template Field<&GlobalTip::_checkClickObj>("_checkClickObj")
      .template Reference<&GlobalTip::closeRect>("closeRect")
      .template Reference<&GlobalTip::_equalObj>("_equalObj")
      .template Method<&GlobalTip::Types>("Types")
      .template Method<&GlobalTip::RegisterCallBack>("RegisterCallBack")
      .template Method<&GlobalTip::TriggerTick>("TriggerTick")
      .template Method<&GlobalTip::RegisterClickCB>("RegisterClickCB")
      .template Static<&GlobalTip::GetFirstCastObject>("GetFirstCastObject");
}

}  // namespace Tessel
