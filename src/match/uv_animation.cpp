/*
 * Takes the renderer's material at start, then moves its texture offset by speed times frame time;
 * destroying the component destroys that material too.
 */
#include "match/uv_animation.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace Tessel {

void UVAnimation::OnCreate() {
  _renderer = sceneObject()->GetComponent<engine::Renderer>();
  if (!_renderer) {
    SetEnabled(false);
    return;
  }
  if (_renderer->sharedMaterial()) _renderer->material()->SetColor("_TintColor", matDefaultColor);
}

void UVAnimation::OnStart() {
  if (!_renderer) return;
  _mat = _renderer->material();
  m_offset = uvDefaultOffset;
  m_tiling = uvDefaultTiling;
  _mat->SetMainTextureOffset(m_offset);
  _mat->SetMainTextureScale(m_tiling);
}

void UVAnimation::OnUpdate() {
  if (!_mat || (uvOffsetSpeed.x == 0 && uvOffsetSpeed.y == 0)) return;
  const float dt = pauseTimer ? engine::Time::deltaTime() : engine::Time::unscaledDeltaTime();
  for (int axis = 0; axis < 2; ++axis) {
    // Crossing 1 shifts the axis back by a whole unit: 0.95 plus a step of 0.1 gives 1.05, stored
    // as 0.05. Exactly 1 stays.
    float& v = m_offset[axis];
    v += uvOffsetSpeed[axis] * dt;
    if (v > 1)
      v -= 1;
    else if (v < -1)
      v += 1;
  }
  _mat->SetMainTextureOffset(m_offset);
}

void UVAnimation::OnDestroy() {
  // _mat is null when OnStart found no renderer or never ran.
  if (_mat) engine::DestroyAsset(_mat.get());
  _mat.reset();
}

}  // namespace Tessel
