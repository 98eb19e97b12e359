#pragma once
// Holds the match scene: a copy taken once from the object pool of its name, shown again on
// later loads, and hidden with its camera left ready for the next show. The last plain
// component of the start-up list.
#include <string>

#include "engine/core/object.h"
#include "framework/component_singleton.h"

namespace engine {
class SceneObject;
}

class SceneManager : public Tessel::ComponentSingleton<SceneManager> {
 public:
  COVE_TYPE_NAME(SceneManager)

  engine::Ref<engine::SceneObject> ballScene;
  engine::Ref<engine::SceneObject> clubScene;  // nothing reads or writes it

  // Shows the held scene; without one, takes it from the pool `name` and hands it to the
  // scripts' "PlayerManager"."Init".
  void LoadSecne(const std::string& name);
  void HalfOver() {}
  // Hides the scene and enables its "Main Camera" again, ready for the next show.
  void ExitGame();
  // Disables the scene's "Main Camera".
  void HideScene();

 private:
  void SetCameraEnabled(bool enabled);
};
