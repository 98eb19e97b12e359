#pragma once
// A rectangle mask: the graphics of its object and of everything below it are clipped to
// its rectangle (nested masks clip to the overlap).
#include "engine/core/component.h"

namespace engine {

class RectMask2D : public Component {
 public:
  COVE_TYPE_NAME(RectMask2D)
};

template <class D>
void Describe(D& d, Of<RectMask2D>) {
  d.template Base<Component>("Component");
}

}  // namespace engine
