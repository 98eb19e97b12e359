#pragma once
// Sorts every renderer on its object and below as one, at the group's sorting layer and
// order; inside the group the renderers keep their own order.
#include <string>

#include "engine/core/component.h"

namespace engine {

class SortingGroup : public Component {
 public:
  COVE_TYPE_NAME(SortingGroup)

  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
};

template <class D>
void Describe(D& d, Of<SortingGroup>) {
  d.template Base<Component>("Component")
      .template Field<&SortingGroup::sortingLayerName>("sortingLayerName")
      .template Field<&SortingGroup::sortingOrder>("sortingOrder");
}

}  // namespace engine
