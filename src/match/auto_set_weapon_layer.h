#pragma once
// Keeps a weapon's effects drawing above the panel that shows the character: at creation it
// collects the sorting groups and particle renderers below it and takes the sorting order of
// the canvas of the nearest script behaviour above it, plus 5; whenever enabled it applies
// that order to all of them.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/particles.h"
#include "engine/render/sorting_group.h"
#include "engine/ui/canvas.h"

namespace Tessel {

class AutoSetWeaponLayer : public engine::Component {
 public:
  COVE_TYPE_NAME(AutoSetWeaponLayer)

  int curLayerIdx = 0;
  std::vector<engine::Ref<engine::SortingGroup>> sortGroups;
  engine::Ref<engine::Canvas> _parentCanvas;
  std::vector<engine::Ref<engine::ParticleSystemRenderer>> particleList;

  // Stores the order; RefreshLayer applies it.
  void SetLayer(int layeridx) { curLayerIdx = layeridx; }
  void RefreshLayer();

  void OnCreate() override;
  void OnEnable() override;
};

template <class D>
void Describe(D& d, engine::Of<AutoSetWeaponLayer>) {
  d.template Base<engine::Component>("Component").template Field<&AutoSetWeaponLayer::curLayerIdx>("curLayerIdx");
}

}  // namespace Tessel
