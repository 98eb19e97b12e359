#pragma once
// The composition root: the one place that names every subsystem and assembles them into
// the shell. Everything below it depends only downward (README, "Architecture"); where the
// framework must call a piece assembled here, it goes through Tessel::ShellParts, which
// Install() fills.
namespace engine {
class Engine;
}
namespace lua {
class State;
}
namespace Tessel {
class AppFacade;
}

namespace shell {

// Plugs the shell's pieces into the framework (start-up command, script bindings, the SDK's
// channel answers) and registers the component types. Idempotent; before any engine runs.
void Install();

// The start-up list: every manager and shell component added to "GameManager", in order.
void AddStartUpParts(Tessel::AppFacade& facade);
// The same list without what needs a content server or runs the update (the network, the
// download threads, the background downloads, the loading screen's view, the update driver),
// for scripts run on their own (`cove exec --managers`). The UI roots come from the package's
// built-in templates and the UI manager initialises at once, as the loading screen does at a
// real start; without those templates the UI manager logs why it has no layer roots.
void AddOfflineStartUpParts(engine::Engine& engine, Tessel::AppFacade& facade);

// Binds every class the scripts can use: the engine types, then each subsystem's
// src/<subsystem>/lua_bind.cpp, then the extra binders below.
void BindAll(lua::State& state);
// Extra binders for programs that add classes of their own (the `cove exec` Engine table);
// BindAll runs them last, in order of addition. Main thread only.
using Binder = void (*)(lua::State&);
void AddBinder(Binder binder);
void RemoveBinder(Binder binder);

// Makes every component type that templates and copies may name known to the registry.
void RegisterComponentTypes();

// The start scene: the UI canvas and event system, a "GameManager" object kept alive across
// scene loads, and the object carrying the start-up component Main.
void BuildStartScene(engine::Engine& engine);

}  // namespace shell
