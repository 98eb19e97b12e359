#pragma once
// Canvases: the root of a UI tree. A root canvas in screen space sizes its rectangle to the
// screen (divided by the scale factor of its scaler, if it has one) and places itself: for
// "overlay" at screen pixels (world x, y = screen x, y), for "camera" in front of its render
// camera, filling the camera's view at the plane distance. The layout stage of every frame
// (and each change of the settings) repeats this, so a resized screen is followed.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
 public:
  COVE_TYPE_NAME(Canvas)

  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  // The render camera of a "camera" canvas (the property is kept for the other modes too).
  Camera* worldCamera() const;
  void SetWorldCamera(Camera* camera);
  float planeDistance() const { return planeDistance_; }
  void SetPlaneDistance(float d);
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // Without a scaler the canvas keeps its own scale factor (1 unless set).
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float f);
  float referencePixelsPerUnit = 100.0f;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  RectTransform* rectTransform() const;
  // The camera that turns screen points into this canvas's space: the render camera of a
  // "camera" canvas (or "world" canvas), none for overlay or when the camera is missing.
  Camera* eventCamera() const;
  // The order a pointer sees canvases in: greater is in front.
  // Overlay canvases lie over camera canvases; then sorting order, then camera depth.
  static bool DrawsAbove(const Canvas& a, const Canvas& b);

  // Sizes and places a root screen-space canvas now.
  void UpdateLayout();

  // Enabled canvases, in the order they were enabled.
  static const std::vector<Canvas*>& ActiveCanvases();
  // Lays out the layout groups that need it and every root canvas now, as the frame's layout
  // stage would (for code that measures what it just filled in).
  static void ForceUpdateCanvases();

  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100.0f;
  int sortingOrder_ = 0;
  float scaleFactor_ = 1.0f;
};

template <class D>
void Describe(D& d, Of<Canvas>) {
  d.template Base<Component>("Component")
      .template Property<&Canvas::renderMode, &Canvas::SetRenderMode>("renderMode")
      .template Property<&Canvas::planeDistance, &Canvas::SetPlaneDistance>("planeDistance")
      .template Property<&Canvas::sortingOrder, &Canvas::SetSortingOrder>("sortingOrder")
      .template Field<&Canvas::referencePixelsPerUnit>("referencePixelsPerUnit")
      // A camera of the scene: a template's canvas finds it at run time.
      .ScriptOnly()
      .template Property<&Canvas::worldCamera, &Canvas::SetWorldCamera>("worldCamera")
      .template Property<&Canvas::scaleFactor>("scaleFactor");
}

}  // namespace engine
