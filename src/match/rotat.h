#pragma once
// Spins an object (its own by default) about its forward axis, `rotatspeed` degrees a second.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace Tessel {

class rotat : public engine::Component {
 public:
  COVE_TYPE_NAME(rotat)

  float rotatspeed = -70.0f;
  engine::Ref<engine::SceneObject> rotatingobject;

  void OnStart() override;
  void OnUpdate() override;
};

template <class D>
void Describe(D& d, engine::Of<rotat>) {
  d.template Base<engine::Component>("Component")
      .template Field<&rotat::rotatspeed>("rotatspeed")
      .template Reference<&rotat::rotatingobject>("rotatingobject");
}

}  // namespace Tessel
