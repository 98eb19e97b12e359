/*
 * Drives a two-part screen transition by polling. playAnim1 shows the object and starts the first
 * animator state, and OnUpdate watches for its end, runs the first function and then waits until
 * play2 is set. Only then does the second state play, after which SecondDone hides the object and
 * runs the second function. RunOnce empties a stored function before calling it, so the waiting
 * frames can pass through it again without a second call.
 */
#include "ui/qie_ping.h"

#include <string>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/animator.h"
#include "engine/ui/rect_transform.h"
#include "framework/my_debugger.h"
#include "lua/function_call.h"
#include "ui/fixed_root.h"

namespace Tessel {

namespace {
// Runs a one-shot script function, dropping the reference before the call so that a
// function that starts the transition again can hand in a new one.
void RunOnce(lua::Function& f) {
  if (!f.valid()) return;
  lua::Function run = std::move(f);
  f.Reset();
  run.Call();
}
}  // namespace

void QiePing::OnCreate() {
  ComponentSingleton<QiePing>::OnCreate();
  ParentUnderFixedRoot(transform());
  if (auto* rt = dynamic_cast<engine::RectTransform*>(transform())) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
  }
  transform()->SetLocalPosition({0, 0, 0});
  transform()->SetLocalScale({1, 1, 1});
  sceneObject()->SetActive(false);
  if (engine::Transform* child = transform()->Find("heiping/heiping"))
    animator = child->sceneObject()->GetComponent<engine::Animator>();
}

void QiePing::playAnim1(lua::Function f) {
  sceneObject()->SetActive(true);
  if (animator) animator->Play("heiping");
  func = std::move(f);
  play1 = true;
  play2 = false;
}

void QiePing::playAnim2(lua::Function f) {
  play2 = true;
  if (!play1) {
    RunOnce(f);
    return;
  }
  fun2c = std::move(f);
}

void QiePing::OnUpdate() {
  engine::Animator* a = animator.Get();
  if (!a) return;
  engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  a->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  if (play1 && info.IsName("heiping") && info.normalizedTime >= 1) {
    RunOnce(func);
    // The script function may have destroyed this object, so its members are left alone until this
    // is checked.
    if (IsDestroyed()) return;
    if (play2) {
      play1 = false;
      a->Play("heiping2");
      tdelta = static_cast<float>(engine::Time::realtimeSinceStartup());
      MyDebugger::Log("播放动画2");
    }
  } else if (!play1 && play2 && info.IsName("heiping2") && info.normalizedTime >= 1) {
    SecondDone(static_cast<float>(engine::Time::realtimeSinceStartup()) - tdelta);
  }
}

void QiePing::SecondDone(float elapsed) {
  MyDebugger::Log("动画2播放完毕:", elapsed);
  // The flag and the hiding come before the function runs; a function that calls playAnim1 again
  // would otherwise have its new transition hidden at once.
  play2 = false;
  sceneObject()->SetActive(false);
  RunOnce(fun2c);
}

void QiePing::OnDestroy() {
  func.Reset();
  fun2c.Reset();
}

}  // namespace Tessel
