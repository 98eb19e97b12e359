#pragma once
// The scale factor of a root canvas: constant pixels, a reference resolution matched by
// width, height or a blend (logarithmic, so a match of 0.5 is the geometric mean), or a
// physical size from the screen's dpi.
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
 public:
  COVE_TYPE_NAME(CanvasScaler)

  ScaleMode uiScaleMode() const { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode m);
  const glm::vec2& referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(const glm::vec2& r);
  ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode m);
  // 0 = match the width, 1 = match the height.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m);
  float scaleFactor() const { return scaleFactor_; }  // for constant pixel size
  void SetScaleFactor(float f);
  float referencePixelsPerUnit = 100.0f;
  float defaultSpriteDPI = 96.0f;
  float fallbackScreenDPI = 96.0f;

  // The factor for a screen of that size and dpi (dpi 0: the fallback).
  float ComputeScaleFactor(glm::vec2 screen, float dpi) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply();  // lays the canvas out again

  ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
  glm::vec2 referenceResolution_{800.0f, 600.0f};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float match_ = 0.0f;
  float scaleFactor_ = 1.0f;
};

template <class D>
void Describe(D& d, Of<CanvasScaler>) {
  d.template Base<Component>("Component")
      .template Property<&CanvasScaler::uiScaleMode, &CanvasScaler::SetUiScaleMode>("uiScaleMode")
      .template Property<&CanvasScaler::referenceResolution, &CanvasScaler::SetReferenceResolution>(
          "referenceResolution")
      .template Property<&CanvasScaler::screenMatchMode, &CanvasScaler::SetScreenMatchMode>("screenMatchMode")
      .template Property<&CanvasScaler::matchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight>("matchWidthOrHeight")
      .template Property<&CanvasScaler::scaleFactor, &CanvasScaler::SetScaleFactor>("scaleFactor")
      .template Field<&CanvasScaler::referencePixelsPerUnit>("referencePixelsPerUnit");
}

}  // namespace engine
