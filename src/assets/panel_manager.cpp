#include "assets/panel_manager.h"

#include <memory>

#include "assets/resource_manager.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/object_template.h"
#include "engine/core/ascii.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "lua/function_call.h"

namespace Tessel {

namespace {

// A direct child by exact name (a name with "/" is not a path here).
engine::Transform* ChildNamed(engine::Transform* parent, const std::string& name) {
  for (engine::Transform* child : parent->children())
    if (child->sceneObject()->GetName() == name) return child;
  return nullptr;
}

}  // namespace

engine::Transform* PanelManager::Parent() {
  if (!parent_ && parentSource) parent_ = parentSource();
  return parent_.Get();
}

void PanelManager::CreatePanel(std::string name, lua::Function func) {
  StartRoutine(StartCreatePanel(std::move(name), std::move(func)));
}

engine::Routine PanelManager::StartCreatePanel(std::string name, lua::Function func) {
  auto* res = dynamic_cast<ResourceManager*>(ResMgr());
  std::shared_ptr<engine::AssetBundle> bundle = res ? res->LoadBundle(name) : nullptr;
  const std::string asked = name;
  name += "Panel";
  std::shared_ptr<engine::ObjectTemplate> tmpl;
  if (bundle) {
    std::string error;
    tmpl = bundle->LoadAsset<engine::ObjectTemplate>(name, &error);
    if (!tmpl) engine::Log::Warningf("PanelManager: no object template {} in its bundle: {}", name, error);
  }
  co_await engine::EndOfFrame{};

  engine::Transform* parent = Parent();
  if (!tmpl) co_return;  // the missing bundle or template is in the log
  if (!parent) {
    engine::Log::Errorf("PanelManager: no parent to create {} under (the UI layer roots are not there)", name);
    co_return;
  }
  if (ChildNamed(parent, name)) co_return;
  engine::SceneObject* panel = tmpl->Instantiate();
  if (!panel) co_return;
  panel->SetName(name);
  panel->SetLayer(engine::Layers::NameToLayer("Default"));
  // Local values kept: a panel stretched over its parent in the template stays stretched
  // (keeping its world rectangle from the scene root would shrink it to nothing).
  panel->transform()->SetParent(parent, false);
  panel->transform()->SetLocalScale(glm::vec3(1.0f));
  panel->transform()->SetLocalPosition(glm::vec3(0.0f));
  engine::Ref<engine::SceneObject> made = panel;
  made_[name] = Made{asked, func, made};
  co_await engine::EndOfFrame{};

  if (func && made) func.Call(made.Get());
  engine::Log::Info("StartCreatePanel------>>>>" + name);
}

void PanelManager::ClosePanel(const std::string& name) {
  engine::Transform* parent = Parent();
  if (!parent) return;
  if (engine::Transform* panel = ChildNamed(parent, name + "Panel")) {
    engine::Destroy(panel->sceneObject());
    made_.erase(name + "Panel");
  }
}

std::vector<std::string> PanelManager::RemakePanelsFrom(const std::set<std::string>& bundleFiles) {
  std::vector<std::string> remade;
  for (auto it = made_.begin(); it != made_.end();) {
    Made made = it->second;
    if (!made.panel || !bundleFiles.count(engine::AsciiLower(made.name) + ".assetbundle")) {
      it = made.panel ? std::next(it) : made_.erase(it);
      continue;
    }
    it = made_.erase(it);
    engine::SceneObject* old = made.panel.Get();
    const int index = old->transform()->GetSiblingIndex();
    // Out of the way at once (the old copy goes at the end of the frame), so the new one is
    // made although the old is still there.
    old->SetName(old->GetName() + " (reloaded)");
    engine::Destroy(old);
    remade.push_back(made.name + "Panel");
    StartRoutine(RemakePanel(std::move(made), index));
  }
  return remade;
}

engine::Routine PanelManager::RemakePanel(Made made, int siblingIndex) {
  const std::string name = made.name + "Panel";
  engine::Routine create = StartCreatePanel(made.name, made.func);
  co_await std::move(create);
  auto it = made_.find(name);
  if (it != made_.end() && it->second.panel) it->second.panel->transform()->SetSiblingIndex(siblingIndex);
}

}  // namespace Tessel
