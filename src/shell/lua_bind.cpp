// Classes of the composition root for the scripts: the match scene holder.
#include "lua/binder.h"
#include "shell/scene_manager.h"

namespace lua::bind {

void Shell(State& s) {
  Class<SceneManager>(s, "SceneManager")
      .Base<engine::Component>("Component")
      .StaticProperty<&SceneManager::Instance>("Instance")
      .Method<&SceneManager::LoadSecne>("LoadSecne")
      .Method<&SceneManager::HalfOver>("HalfOver")
      .Method<&SceneManager::ExitGame>("ExitGame")
      .Method<&SceneManager::HideScene>("HideScene")
      .Field<&SceneManager::ballScene>("ballScene");
}

}  // namespace lua::bind
