/*
 * Drives one renderer's material each frame. OnStart finds the renderer and schedules the removal,
 * which comes back through OnMessage by name.
 */
#include "match/marlo_material.h"

#include "engine/content/material.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace Tessel {

namespace {
// Two 2D values count as equal when they are this close (squared distance).
bool Same(const glm::vec2& a, const glm::vec2& b) {
  // 1e-10 squared is a distance of 0.00001.
  const glm::vec2 d = a - b;
  return d.x * d.x + d.y * d.y < 1e-10f;
}
}  // namespace

void MarloMaterial::OnStart() {
  // The string must match the one OnMessage tests; a life of 0 schedules nothing.
  if (life > 0) Invoke("MarloDelete", life);
  myRender = sceneObject()->GetComponent<engine::Renderer>();
  myTransform = transform();
}

bool MarloMaterial::OnMessage(std::string_view method, const engine::MessageArg&) {
  if (method != "MarloDelete") return false;
  MarloDelete();
  return true;
}

void MarloMaterial::MarloDelete() { engine::Destroy(sceneObject()); }

void MarloMaterial::OnUpdate() {
  if (!myRender) return;
  auto m = myRender->material();
  const float alpha = alphaCurve.Evaluate(static_cast<float>(engine::Time::time())) * _TintColor.a;
  m->SetColor("_TintColor", {_TintColor.r, _TintColor.g, _TintColor.b, alpha});
  // A tile of (1, 1) leaves the material's own scale untouched.
  if (!Same(UVTile, {1.0f, 1.0f})) m->SetMainTextureScale(UVTile);
  if (!Same(UVSpeed, {0.0f, 0.0f}))
    m->SetMainTextureOffset(m->mainTextureOffset() + UVSpeed * engine::Time::deltaTime());
}

}  // namespace Tessel
