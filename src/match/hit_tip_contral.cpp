/*
 * Runs a pooled tip from Show to Retrieve, with OnUpdate moving and scaling it by the time since
 * Show. Init must run first to set the shared duration and the script function that takes finished
 * tips back.
 */
#include "match/hit_tip_contral.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "framework/lua_manager.h"
#include "lua/function_call.h"
#include "lua/stack.h"

namespace Tessel {

namespace {
constexpr float kGrowTime = 0.08f;    // up to the largest scale
constexpr float kGrowBy = 0.4f;       // 1 → 1.4 and back
constexpr float kFollowTime = 0.36f;  // then it rises
constexpr float kRiseSpeed = 0.8f;    // units a second

// Rises and falls in two straight ramps: 1.2 at 0.04 s, 1.4 at 0.08 s, 1 at 0.16 s. Later times
// would go below 1, so the caller stops at scaleTime.
float SwellAt(float t) {
  return t < kGrowTime ? 1.0f + t * kGrowBy / kGrowTime : 1.0f + kGrowBy - (t - kGrowTime) * kGrowBy / kGrowTime;
}
}  // namespace

float HitTipContral::totalTime = 0.55f;
lua::State* HitTipContral::luaState = nullptr;
lua::Function HitTipContral::tipRetrieveFunc;

void HitTipContral::Init(float _time) {
  LuaManager* host = LuaManager::Instance();
  luaState = host ? host->state() : nullptr;
  // Drops the function of an earlier Init, which may belong to another Lua state.
  tipRetrieveFunc = lua::Function();
  if (luaState) {
    lua_State* L = luaState->L();
    const int top = lua_gettop(L);
    luaState->PushPath("BattleTips.RetrieveTip");
    if (lua_type(L, -1) == LUA_TFUNCTION) tipRetrieveFunc = lua::Function::FromStack(L, -1);
    lua_settop(L, top);
  }
  if (!tipRetrieveFunc) engine::Log::Warning("HitTipContral.Init: no BattleTips.RetrieveTip to hand tips back to");
  totalTime = _time;
}

void HitTipContral::Show(const glm::vec3& pos, engine::Transform* root) {
  animTime = 0;
  transform()->SetPosition(pos);
  transform()->SetLocalScale(glm::vec3(1.0f));
  scaleX = 1;
  settled_ = false;
  Root = root;
  isUpdate = true;
}

float HitTipContral::ToChange(float val, float val2, float time, float startTime, float endTime) {
  return (val2 - val) * (time - startTime) / (endTime - startTime) + val;
}

void HitTipContral::Retrieve() {
  // Cleared before the call, so a script that shows the tip again from inside it is not undone.
  isUpdate = false;
  animTime = 0;
  if (tipRetrieveFunc) tipRetrieveFunc.Call(sceneObject());
}

void HitTipContral::OnUpdate() {
  if (!isUpdate) return;
  if (!Root) {
    Retrieve();
    return;
  }
  animTime += engine::Time::deltaTime();
  engine::Transform* t = transform();
  glm::vec3 p = t->position();
  p.x = Root->position().x;
  if (animTime <= kFollowTime) {
    t->SetPosition(p);
    if (animTime < scaleTime || !settled_) {
      // Frames at 0.15 s and 0.20 s give SwellAt(0.15), then SwellAt(0.16) once; later frames
      // leave the scale alone.
      settled_ = animTime >= scaleTime;
      scaleX = SwellAt(settled_ ? scaleTime : animTime);
      t->SetLocalScale(glm::vec3(scaleX));
    }
  } else if (animTime < totalTime) {
    p.y += kRiseSpeed * engine::Time::deltaTime();
    t->SetPosition(p);
  } else {
    Retrieve();
  }
}

}  // namespace Tessel
