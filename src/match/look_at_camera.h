#pragma once
// A billboard: turns every frame to face the camera squarely (unless one is set, the scene
// object named "GuiCamera", else the UI camera: the object tagged "GuiCamera").
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace Tessel {

class LookAtCamera : public engine::Component {
 public:
  COVE_TYPE_NAME(LookAtCamera)

  engine::Ref<engine::Transform> mCamera;

  void OnStart() override;
  void OnUpdate() override;
};

template <class D>
void Describe(D& d, engine::Of<LookAtCamera>) {
  d.template Base<engine::Component>("Component").template Reference<&LookAtCamera::mCamera>("mCamera");
}

}  // namespace Tessel
