#pragma once
// A mesh modifier: a component beside a graphic that changes the graphic's mesh each time it
// is rebuilt (outlines, shadows, per-character effects). Enabling or disabling one, or
// calling SetGraphicDirty, rebuilds the graphic at the next layout stage.
#include "engine/core/component.h"

namespace engine {

class VertexHelper;

class BaseMeshEffect : public Component {
 public:
  COVE_TYPE_NAME(BaseMeshEffect)
  virtual void ModifyMesh(VertexHelper& mesh) = 0;

  void SetGraphicDirty();
  void OnEnable() override { SetGraphicDirty(); }
  void OnDisable() override { SetGraphicDirty(); }
};

}  // namespace engine
