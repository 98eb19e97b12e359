#pragma once
// Graphics: the visible parts of a UI tree (images, raw images, texts). Each has a colour
// and may be a raycast target, which is what the event system hits under the pointer.
// Changes mark the graphic dirty; the renderer rebuilds what it draws from them.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  COVE_TYPE_NAME(Graphic)

  const glm::vec4& color() const { return color_; }
  void SetColor(const glm::vec4& c);
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The nearest enabled canvas at or above this object.
  Canvas* canvas() const;

  // Whether the screen point lies on this graphic seen through `eventCamera` (none: overlay).
  virtual bool Raycast(glm::vec2 screenPoint, const Camera* eventCamera) const;

  bool verticesDirty() const { return verticesDirty_; }
  void SetVerticesDirty() { verticesDirty_ = true; }
  void ClearDirty() { verticesDirty_ = false; }

  void OnEnable() override { SetVerticesDirty(); }

 private:
  glm::vec4 color_{1.0f, 1.0f, 1.0f, 1.0f};
  bool verticesDirty_ = true;
};

}  // namespace engine
