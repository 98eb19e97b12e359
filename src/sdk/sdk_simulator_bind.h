#pragma once
// The `SdkSimulator` table for scripts run by `cove exec`: configure the desktop SDK
// simulator, send it callbacks and read back what the shell called. Not part of the game's
// bindings: a game must not be able to fake its own SDK answers.
namespace lua {
class State;
}

namespace qelsdk {
void BindSdkSimulator(lua::State& state);
}
