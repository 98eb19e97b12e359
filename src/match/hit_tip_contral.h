#pragma once
// A floating hit tip: shown at a position under a root (the character hit), it swells to
// 1.4 and back over its first 0.16 s while keeping to the root's x, rises 0.8 units a second
// after 0.36 s, and is handed back to the scripts' tip pool ("BattleTips.RetrieveTip") once
// its total time is up, or at once when its root is gone. A frame that steps past the end of
// the swell sets the scale the swell ends at (1), so a slow frame rate does not leave the tip
// swollen. Main thread only.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "lua/ref.h"

namespace Tessel {

class HitTipContral : public engine::Component {
 public:
  COVE_TYPE_NAME(HitTipContral)

  float animTime = 0;
  float scaleTime = 0.16f;
  engine::Ref<engine::Transform> Root;
  float scaleX = 1;
  bool isUpdate = false;

  static float totalTime;
  static lua::State* luaState;
  static lua::Function tipRetrieveFunc;

  // Takes the Lua state of "LuaScriptMgr" and its "BattleTips.RetrieveTip", and the tips'
  // total time. Without a host or that function, finished tips are stopped but not handed back.
  static void Init(float _time);
  void Show(const glm::vec3& pos, engine::Transform* root);
  static float ToChange(float val, float val2, float time, float startTime, float endTime);
  void Retrieve();

  void OnUpdate() override;

 private:
  bool settled_ = false;  // the scale has been set for the end of scaleTime
};

template <class D>
void Describe(D& d, engine::Of<HitTipContral>) {
  d.template Base<engine::Component>("Component")
      .template Field<&HitTipContral::scaleTime>("scaleTime")
      .template Reference<&HitTipContral::Root>("Root")
      .template Property<&HitTipContral::isUpdate>("isUpdate")
      .template Static<&HitTipContral::Init>("Init")
      .template Method<&HitTipContral::Show>("Show");
}

}  // namespace Tessel
