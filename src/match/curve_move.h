#pragma once
// Moves and jumps of a match player along authored curves, in local coordinates. A move eases
// from where the player stands to a target point along one curve of `move_curves`; a jump
// eases x along entry 3 and y along entry 2. When the time is up the player is put on the
// target point (endX, endY) and stays there until EndMove, so a y curve that comes back to 0
// would snap to endY at the end: an arc is two jumps, up to the peak and down to the ground
// (as the demo's jump clip does with its two move events).
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/render/curve.h"

namespace Tessel {

class CurveMove : public engine::Component {
 public:
  COVE_TYPE_NAME(CurveMove)

  std::vector<engine::AnimationCurve> move_curves;
  int32_t HeroType = 0;  // 1: the player moving towards +x
  engine::AnimationCurve curCurve;
  glm::vec3 targetPoint{0.0f};
  bool isUpdate = false;
  float timer = 0;
  float durTime = 0;
  bool isJump = false;
  glm::vec3 jump_x_point{0.0f};
  glm::vec3 jump_y_point{0.0f};
  glm::vec3 tem_Position{0.0f};
  engine::AnimationCurve jump_x_curve;
  engine::AnimationCurve jump_y_curve;
  float jump_x_t = 0, jump_y_t = 0, temX = 0, temY = 0, t = 0;

  // `moveX` towards the player's own side (+x for HeroType 1, else −x) over `time` seconds
  // (0 takes 0.01 s). An index past move_curves is logged and starts nothing.
  void StartMove(int index, float moveX, float time);
  void StartMoveToTarget(int index, float endX, float time);
  void StartJumpToTarget(int index, float endX, float endY, float time);
  void EndMove();

  void OnStart() override;
  void OnUpdate() override;

 private:
  bool Begin(int index, float time, const char* what);
};

template <class D>
void Describe(D& d, engine::Of<CurveMove>) {
  d.template Base<engine::Component>("Component")
      .template Field<&CurveMove::move_curves>("move_curves")
      .template Field<&CurveMove::HeroType>("HeroType")
      .template Method<&CurveMove::StartMove>("StartMove")
      .template Method<&CurveMove::StartMoveToTarget>("StartMoveToTarget")
      .template Method<&CurveMove::StartJumpToTarget>("StartJumpToTarget")
      .template Method<&CurveMove::EndMove>("EndMove");
}

}  // namespace Tessel
