#pragma once
// The start scene: the UI canvas and event system, a "GameManager" object kept alive across
// scene loads, and the object carrying the start-up component Main.
namespace engine { class Engine; }

namespace app {
void BuildStartScene(engine::Engine& engine);
}
