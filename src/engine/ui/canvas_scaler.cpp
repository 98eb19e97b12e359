/*
 * Turns a canvas's scaling settings into one factor. Setters store their value and then call
 * Apply, which makes an active Canvas on the same object lay itself out again, while
 * ComputeScaleFactor only reads the settings and its arguments.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

void CanvasScaler::OnEnable() { Apply(); }
void CanvasScaler::OnDisable() { Apply(); }

void CanvasScaler::Apply() {
  if (!sceneObject()) return;
  if (Canvas* c = sceneObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) c->UpdateLayout();
}

void CanvasScaler::SetUiScaleMode(ScaleMode m) {
  uiScaleMode_ = m;
  Apply();
}

void CanvasScaler::SetReferenceResolution(const glm::vec2& r) {
  referenceResolution_ = r;
  Apply();
}

void CanvasScaler::SetScreenMatchMode(ScreenMatchMode m) {
  screenMatchMode_ = m;
  Apply();
}

void CanvasScaler::SetMatchWidthOrHeight(float m) {
  match_ = std::clamp(m, 0.0f, 1.0f);
  Apply();
}

void CanvasScaler::SetScaleFactor(float f) {
  // The lower bound keeps the constant factor above zero.
  scaleFactor_ = std::max(f, 0.01f);
  Apply();
}

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen, float dpi) const {
  switch (uiScaleMode_) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor_;
    case ScaleMode::ConstantPhysicalSize: {
      float d = dpi > 0 ? dpi : fallbackScreenDPI;
      return defaultSpriteDPI > 0 ? d / defaultSpriteDPI : 1.0f;
    }
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  // Guards the divisions below and keeps both ratios positive, as the logarithms need.
  if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float sx = screen.x / referenceResolution_.x;
  float sy = screen.y / referenceResolution_.y;
  switch (screenMatchMode_) {
    case ScreenMatchMode::Expand:
      return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
      return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // For a 1600x600 screen, an 800x600 reference and a match of 0.5, the logs are 1 and 0, the
  // blend is 0.5 and the factor is about 1.41.
  float logWeighted = std::log2(sx) + (std::log2(sy) - std::log2(sx)) * match_;
  return std::exp2(logWeighted);
}

}  // namespace engine
