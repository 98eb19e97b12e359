#include "app/start_scene.h"

#include "engine/core/engine.h"
#include "framework/main.h"

namespace app {

void BuildStartScene(engine::Engine& engine) {
  engine::Scene& scene = engine.scene();
  scene.DontDestroyOnLoad(scene.Create("GameManager"));
  scene.Create("Main")->AddComponent<Tessel::Main>();
}

}  // namespace app
