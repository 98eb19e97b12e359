#pragma once
// The graphic raycaster of a canvas: finds the raycast targets of the canvas under a screen
// point, front first. A target is hit when it is enabled, marked as a raycast target, the
// point lies in its rectangle seen through the canvas's event camera, and no canvas group at
// or above it stops raycasts. A root canvas without a raycaster is hit as if it had one with
// the default settings; a disabled raycaster makes its canvas let the pointer through.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

namespace engine {

class GraphicRaycaster : public Component {
 public:
  COVE_TYPE_NAME(GraphicRaycaster)

  // Graphics turned away from the camera are not hit.
  bool ignoreReversedGraphics = true;

  // Every enabled root canvas's hits under the point: canvases in draw order (front first),
  // and within each the graphics front first.
  static std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);
};

template <class D>
void Describe(D& d, Of<GraphicRaycaster>) {
  d.template Base<Component>("Component")
      .template Field<&GraphicRaycaster::ignoreReversedGraphics>("ignoreReversedGraphics");
}

}  // namespace engine
