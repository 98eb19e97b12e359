#include "match/kv_render_queue.h"

#include "engine/render/renderer.h"

namespace Tessel {

namespace {
// Applies the order to the object's renderer when it has a material to draw with.
void Apply(engine::SceneObject* o, const std::string& layer, int order) {
  auto* r = o ? o->GetComponent<engine::Renderer>() : nullptr;
  if (!r || !r->sharedMaterial()) return;
  r->sortingLayerName = layer;
  r->sortingOrder = order;
}
}  // namespace

void KvRenderQueue::OnUpdate() {
  Apply(sceneObject(), "Default", sortOrder);
  if (runOnlyOnce) SetEnabled(false);
}

void KvRenderQueueUI::OnUpdate() {
  Apply(go.Get(), layer, sortOrder);
  if (runOnlyOnce) SetEnabled(false);
}

}  // namespace Tessel
