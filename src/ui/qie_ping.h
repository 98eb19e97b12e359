#pragma once
// A black-screen transition under the fixed layer root, made of two animator states on the
// child "heiping/heiping": "heiping" covers the screen, "heiping2" uncovers it. The screen
// stays covered after the first until playAnim2 asks for the second, so a slow load can sit
// between them. A playAnim2 without a running first animation just runs its function.
// Callable from the scripts.
#include "engine/core/object.h"
#include "framework/component_singleton.h"
#include "lua/ref.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace Tessel {

class QiePing : public ComponentSingleton<QiePing> {
 public:
  COVE_TYPE_NAME(QiePing)
  engine::Ref<engine::Transform> hei;  // kept for the templates; the shell does not use it
  bool play1 = false;
  bool play2 = false;
  engine::Ref<engine::Animator> animator;
  lua::Function func;   // after the first animation
  lua::Function fun2c;  // after the second
  float tdelta = 0;     // real time at the start of the second animation

  void playAnim1(lua::Function f);
  void playAnim2(lua::Function f);

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void FirstDone();
  void SecondDone(float elapsed);
};

template <class D>
void Describe(D& d, engine::Of<QiePing>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&QiePing::hei>("hei")
      .template Field<&QiePing::play1>("play1")
      .template Field<&QiePing::play2>("play2")
      .template Reference<&QiePing::animator>("animator")
      .template Field<&QiePing::tdelta>("tdelta")
      .template Method<&QiePing::playAnim1>("playAnim1")
      .template Method<&QiePing::playAnim2>("playAnim2");
}

}  // namespace Tessel
