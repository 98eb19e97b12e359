#pragma once
// Lays its object's layout group out again one frame late: Refresh waits a frame, then
// disables and enables the group (for content whose sizes settle only after a frame).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class LayoutGroup;
}

namespace Tessel {

class DelayAutoLayout : public engine::Component {
 public:
  COVE_TYPE_NAME(DelayAutoLayout)
  engine::Ref<engine::LayoutGroup> group;
  int32_t layoutType = 0;

  void Refresh(int32_t layerType);
  void OnCreate() override;
};

template <class D>
void Describe(D& d, engine::Of<DelayAutoLayout>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&DelayAutoLayout::group>("group")
      .template Field<&DelayAutoLayout::layoutType>("layoutType")
      .template Method<&DelayAutoLayout::Refresh>("Refresh");
}

}  // namespace Tessel
