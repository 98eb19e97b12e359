#include "app/start_scene.h"

#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/main.h"

namespace app {

void BuildStartScene(engine::Engine& engine) {
  engine::Scene& scene = engine.scene();
  // The UI root and the event system come from the package's built-in templates; the UI
  // manager finds them by their tags ("Canvas", "EventSystem").
  for (const char* name : {"Canvas", "EventSystem"}) {
    if (auto t = engine::Resources::Load(name)) t->Instantiate();
    else engine::Log::Errorf("Start scene: no built-in \"{}\" template in the package", name);
  }
  scene.DontDestroyOnLoad(scene.Create("GameManager"));
  scene.Create("Main")->AddComponent<Tessel::Main>();
}

}  // namespace app
