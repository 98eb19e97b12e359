#include "match/auto_set_weapon_layer.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "ui/lua_behaviour.h"

namespace Tessel {

namespace {
constexpr int kAbovePanel = 5;

// Active from `top` down to `c`'s object. (While a template's tree is being switched on, the
// children are not active in the hierarchy yet, although they will be.)
bool ActiveBelow(const engine::Component* c, const engine::SceneObject* top) {
  for (const engine::Transform* t = c->transform(); t; t = t->parent()) {
    if (!t->sceneObject()->activeSelf()) return false;
    if (t->sceneObject() == top) return true;
  }
  return true;
}

template <class T>
void Collect(engine::SceneObject* top, std::vector<engine::Ref<T>>& out) {
  for (T* c : top->GetComponentsInChildren<T>(true))
    if (ActiveBelow(c, top)) out.emplace_back(c);
}
}  // namespace

void AutoSetWeaponLayer::OnCreate() {
  Collect(sceneObject(), sortGroups);
  Collect(sceneObject(), particleList);
  auto* behaviour = sceneObject()->GetComponentInParent<LuaBehaviour>();
  if (!behaviour) return;
  _parentCanvas = behaviour->sceneObject()->GetComponent<engine::Canvas>();
  if (!_parentCanvas) {
    // The panel's root should carry the canvas; without one the effects keep their own order.
    engine::Log::Warningf("AutoSetWeaponLayer '{}': the panel '{}' has no canvas", GetName(), behaviour->GetName());
    return;
  }
  curLayerIdx = _parentCanvas->sortingOrder() + kAbovePanel;
}

void AutoSetWeaponLayer::OnEnable() {
  if (_parentCanvas) RefreshLayer();
}

void AutoSetWeaponLayer::RefreshLayer() {
  for (auto& g : sortGroups)
    if (g) g->sortingOrder = curLayerIdx;
  for (auto& r : particleList)
    if (r) r->sortingOrder = curLayerIdx;
}

}  // namespace Tessel
