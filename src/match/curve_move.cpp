/*
 * Runs timed moves and jumps of an object in local coordinates. A start method records the
 * starting position, the target, the duration and the curves, then sets isUpdate; OnUpdate blends
 * from start to target by the curve's value at the elapsed share of the time. Reaching the end
 * does not finish the move: EndMove does.
 */
#include "match/curve_move.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Tessel {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float s) { return a + (b - a) * s; }
}  // namespace

// A bad index returns before any field changes, so a move already running goes on undisturbed.
bool CurveMove::Begin(int index, float time, const char* what) {
  if (index < 0 || static_cast<size_t>(index) >= move_curves.size()) {
    engine::Log::Errorf("CurveMove.{} on '{}': no curve {} (the object has {})", what, GetName(), index,
                        move_curves.size());
    return false;
  }
  timer = 0;
  durTime = time == 0 ? 0.01f : time;
  curCurve = move_curves[static_cast<size_t>(index)];
  tem_Position = transform()->localPosition();
  return true;
}

void CurveMove::StartMove(int index, float moveX, float time) {
  if (!Begin(index, time, "StartMove")) return;
  const glm::vec3 p = transform()->localPosition();
  // From x = 2 with moveX 3, HeroType 1 ends at 5 and any other value at -1.
  targetPoint = {p.x + (HeroType == 1 ? moveX : -moveX), p.y, p.z};
  isUpdate = true;
}

void CurveMove::StartMoveToTarget(int index, float endX, float time) {
  if (!Begin(index, time, "StartMoveToTarget")) return;
  const glm::vec3 p = transform()->localPosition();
  targetPoint = {endX, p.y, p.z};
  isUpdate = true;
}

void CurveMove::StartJumpToTarget(int /*index*/, float endX, float endY, float time) {
  // A jump always takes its x and y curves from entries 3 and 2.
  if (move_curves.size() < 4) {
    engine::Log::Errorf("CurveMove.StartJumpToTarget on '{}': a jump needs 4 curves (the object has {})", GetName(),
                        move_curves.size());
    return;
  }
  isJump = true;
  timer = 0;
  durTime = time == 0 ? 0.01f : time;
  jump_x_curve = move_curves[3];
  jump_y_curve = move_curves[2];
  const glm::vec3 p = transform()->localPosition();
  tem_Position = p;
  jump_x_point = {endX, p.y, p.z};
  jump_y_point = {p.x, endY, p.z};
  targetPoint = {endX, endY, p.z};
  isUpdate = true;
}

// Ending early still puts the object on the target; with nothing running the position is left
// alone. Only this clears isJump, so it must run between a jump and a plain move.
void CurveMove::EndMove() {
  if (isUpdate) transform()->SetLocalPosition(targetPoint);
  isUpdate = false;
  isJump = false;
}

void CurveMove::OnStart() { isUpdate = false; }

void CurveMove::OnUpdate() {
  if (!isUpdate) return;
  timer += engine::Time::deltaTime();
  engine::Transform* tr = transform();
  // isUpdate stays set, so the target is written again on each later update until EndMove.
  if (timer >= durTime) {
    tr->SetLocalPosition(targetPoint);
    return;
  }
  const float u = timer / durTime;
  if (isJump) {
    jump_x_t = jump_x_curve.Evaluate(u);
    jump_y_t = jump_y_curve.Evaluate(u);
    // The curve value is a share of the way, not a position: from 2 to 6, a value of 0.25 gives 3.
    temX = Lerp(tem_Position.x, jump_x_point.x, Clamp01(jump_x_t));
    temY = Lerp(tem_Position.y, jump_y_point.y, Clamp01(jump_y_t));
    // z is read back from the transform, so a jump leaves depth as it finds it.
    tr->SetLocalPosition({temX, temY, tr->localPosition().z});
  } else {
    t = curCurve.Evaluate(u);
    const float s = Clamp01(t);
    tr->SetLocalPosition(tem_Position + (targetPoint - tem_Position) * s);
  }
}

}  // namespace Tessel
