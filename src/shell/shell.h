#pragma once
// The composition root: the one place that names every subsystem and assembles them into
// the shell. Everything below it depends only downward (README, "Architecture"); where the
// framework must call a piece assembled here, it goes through Tessel::ShellParts, which
// Install() fills.
#include <string>

namespace engine {
class Engine;
}
namespace lua {
class State;
}
namespace Tessel {
class AppFacade;
struct UpdateDriverSettings;
}  // namespace Tessel

namespace shell {

// Plugs the shell's pieces into the framework (start-up command, script bindings, the SDK's
// channel answers) and into ui (the click sound of bound controls), and registers the
// component types. Idempotent; before any engine runs.
void Install();

// The start-up list: every manager and shell component added to "GameManager", in order; the
// update driver last, made with `driver`.
void AddStartUpParts(Tessel::AppFacade& facade, const Tessel::UpdateDriverSettings& driver);
// The same list without what needs a content server or runs the update (the network, the
// download threads, the background downloads, the loading screen's view, the update driver),
// for scripts run on their own (`cove exec --managers`). The UI roots come from the package's
// built-in templates and the UI manager initialises at once, as the loading screen does at a
// real start; without those templates the UI manager logs why it has no layer roots.
void AddOfflineStartUpParts(engine::Engine& engine, Tessel::AppFacade& facade);

// Binds every class the game's scripts can use: the engine types, then each subsystem's
// src/<subsystem>/lua_bind.cpp. (What scripts driving the shell from outside get besides is
// bound by whoever starts them: shell/script_controls_bind.h.)
void BindAll(lua::State& state);

// Makes every component type that templates and copies may name known to the registry.
void RegisterComponentTypes();

// The start scene: the UI canvas and event system, a "GameManager" object kept alive across
// scene loads (with the frame-rate display when `showFps`), and the object carrying the
// start-up component Main. shell::Start (shell/game.h) builds it.
void BuildStartScene(engine::Engine& engine, bool showFps = false);

// The key script bundles are scrambled with, as the shell reads it (COVE_PASSWORD, else the
// build's default): the packer must use the same. Throws when COVE_PASSWORD is malformed.
std::string ScriptBundleKey();

// What `cove --version` prints: "cove " and the application version the game's scripts and
// its loading screen show (Util.getAppVersion).
std::string VersionText();

}  // namespace shell
