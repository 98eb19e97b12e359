/*
 * Computes the matrix that fits a design area to the screen and swaps it in and out of the
 * immediate-mode GUI matrix. One shared state, built on first use, holds the design size, scale
 * type, rate, cached matrix and the GUI matrix saved by Push. The setters recompute the cache when
 * their value differs from the stored one, so a change of the screen alone needs a call to Update.
 */
#include "ui/screen_scale_util.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/render/immediate_gui.h"

namespace {

bool SameSize(glm::vec2 a, glm::vec2 b) {
  const glm::vec2 d = a - b;
  // Comparing squares avoids a root. Near 800 neighbouring floats lie about 6e-5 apart, so there
  // this amounts to exact equality. A NaN size compares as different and forces a recompute.
  return d.x * d.x + d.y * d.y < 1e-5f * 1e-5f;
}

glm::vec2 Screen() {
  const engine::Platform& p = engine::Engine::Get().platform();
  return {static_cast<float>(p.screenWidth), static_cast<float>(p.screenHeight)};
}

}  // namespace

ScreenScaleUtil::State& ScreenScaleUtil::S() {
  // First use: the defaults above, then Fit for the screen of that moment.
  static State s = [] {
    State first;
    first.scaleType = ScreenScaleType::Fit;
    first.scaleMatrix = GetScreenScaleMatrix(first.screenSize, first.scaleType, first.scaleRate);
    return first;
  }();
  return s;
}

const glm::mat4& ScreenScaleUtil::ScaleMatrix() { return S().scaleMatrix; }
ScreenScaleType ScreenScaleUtil::ScaleType() { return S().scaleType; }
glm::vec2 ScreenScaleUtil::ScreenSize() { return S().screenSize; }
float ScreenScaleUtil::ScaleRate() { return S().scaleRate; }

void ScreenScaleUtil::SetScaleType(ScreenScaleType type) {
  if (type == S().scaleType) return;
  S().scaleType = type;
  Update();
}

void ScreenScaleUtil::SetScreenSize(glm::vec2 designSize) {
  if (SameSize(designSize, S().screenSize)) return;
  S().screenSize = designSize;
  Update();
}

void ScreenScaleUtil::Update() {
  State& s = S();
  s.scaleMatrix = GetScreenScaleMatrix(s.screenSize, s.scaleType, s.scaleRate);
}

glm::mat4 ScreenScaleUtil::GetScreenScaleMatrix(glm::vec2 designSize, ScreenScaleType type) {
  float rate = 1;
  return GetScreenScaleMatrix(designSize, type, rate);
}

glm::mat4 ScreenScaleUtil::GetScreenScaleMatrix(glm::vec2 designSize, ScreenScaleType type, float& rate) {
  rate = 1;
  if (type == ScreenScaleType::None) return glm::mat4(1.0f);
  const glm::vec2 screen = Screen();
  const float w = designSize.x, h = designSize.y;
  // A screen or design size of zero (or less) has no shape to fit: the design area stays
  // unscaled rather than scaled by infinity or NaN.
  const bool shaped = screen.x > 0 && screen.y > 0 && w > 0 && h > 0;
  if (shaped && type != ScreenScaleType::Center) {
    const bool narrower = screen.x / screen.y < w / h;
    // Fit takes the smaller of the two ratios, Full the larger. For 800 x 480 on 1920 x 1080, 1.78
    // is not narrower than 1.67: Fit scales by height, 1080 / 480 = 2.25, and Full by width, 1920
    // / 800 = 2.4.
    const bool byWidth = narrower == (type == ScreenScaleType::Fit);
    rate = byWidth ? screen.x / w : screen.y / h;
  }
  // The offset is in screen pixels because the scale is multiplied on after it. In the Fit example
  // it is (1920 - 1800) / 2 = 60 on each side; with Full the vertical offset is negative, (1080 -
  // 1152) / 2 = -36, and the overflow is cut evenly.
  glm::mat4 m =
      glm::translate(glm::mat4(1.0f), glm::vec3((screen.x - w * rate) * 0.5f, (screen.y - h * rate) * 0.5f, 0.0f));
  return glm::scale(m, glm::vec3(rate, rate, 1.0f));
}

void ScreenScaleUtil::Push(const glm::mat4& scale) {
  State& s = S();
  // After Begin, Begin, End the matrix is already restored, and a further End finds the list empty
  // and does nothing.
  if (!s.lstMats.empty()) return;  // no nesting
  const glm::mat4 current = engine::ImmediateGui::matrix();
  s.lstMats.push_back(current);
  // Design coordinates go through the scale first and then through whatever matrix was already in
  // force.
  engine::ImmediateGui::SetMatrix(current * scale);
}

void ScreenScaleUtil::BeginScreenScale() { Push(S().scaleMatrix); }

// Uses the shared design size with a type for this one block; the stored type, rate and matrix
// stay as they are.
void ScreenScaleUtil::BeginScreenScale(ScreenScaleType type) { Push(GetScreenScaleMatrix(S().screenSize, type)); }

void ScreenScaleUtil::EndScreenScale() {
  State& s = S();
  if (s.lstMats.empty()) return;
  engine::ImmediateGui::SetMatrix(s.lstMats.back());
  s.lstMats.pop_back();
}
