#pragma once
// The map's orthographic camera, panned by dragging: opposite to the drag, 0.05 world units
// per pixel, kept over the map rectangle (x into [leftX, rightX], z into [bottomY, topY]; the
// right and bottom bounds win when the view is wider or taller than the map, as they are
// applied last).
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace Tessel {

class MouseMoveandScale : public engine::Component {
 public:
  COVE_TYPE_NAME(MouseMoveandScale)

  glm::vec2 p1{0.0f}, p2{0.0f};  // last and current pointer position, pixels

  static inline float mapLeft = -25.6f, mapRight = 25.6f, mapTop = 14.4f, mapBottom = -14.4f;
  static inline float cameraMinSize = 2, cameraMaxSize = 14, cameraDefaultSize = 5;

  float screenWith = 0, screenHeight = 0;
  float aspectRatio = 0;
  float orthographicSize = 0;
  float cameraHeight = 0, cameraWidth = 0;
  float leftX = 0, rightX = 0, topY = 0, bottomY = 0;

  void OnStart() override;
  void OnUpdate() override;

 private:
  void Bound();
};

template <class D>
void Describe(D& d, engine::Of<MouseMoveandScale>) {
  d.template Base<engine::Component>("Component");
}

}  // namespace Tessel
