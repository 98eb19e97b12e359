#pragma once
// The frame-rate display: counts frames over `f_UpdateInterval` seconds of real time and
// draws the rate, two decimals, in red at size 50 in the design area's top-left corner
// (0, 0, 200, 200), through the design-resolution matrix, on top of every frame. It lives on
// the "GameManager" object; KvUtil.ShowFPS switches it on and off.
#include <string>

#include "engine/core/component.h"
#include "engine/ui/immediate_label.h"

namespace Tessel {

class ShowFPS : public engine::Component {
 public:
  COVE_TYPE_NAME(ShowFPS)
  float f_UpdateInterval = 0.5f;
  float f_LastInterval = 0.0f;
  int32_t i_Frames = 0;
  float f_Fps = 0.0f;
  engine::ImmediateLabelStyle style{50, {1.0f, 0.0f, 0.0f, 1.0f}, engine::TextAnchor::UpperLeft};

  // The text drawn: the rate with two decimals.
  std::string Label() const;

  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;  // draws

 private:
  std::string label_;
};

template <class D>
void Describe(D& d, engine::Of<ShowFPS>) {
  d.template Base<engine::Component>("Component")
      .template Field<&ShowFPS::f_UpdateInterval>("f_UpdateInterval")
      .template Property<&ShowFPS::f_Fps>("f_Fps");
}

}  // namespace Tessel

namespace KvUtil {
// Enables or disables the frame-rate display on "GameManager" (added there when missing).
void ShowFPS(bool isShow);
}  // namespace KvUtil
