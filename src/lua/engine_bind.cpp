// The engine's types for the scripts, each folder's in its own file (engine_<folder>_bind.cpp),
// bound before any subsystem's: core first (engine::Object and the value types the others
// build on), then the folders in the engine's own order.
#include "lua/state.h"

namespace lua::bind {

void EngineCore(State& s);
void EngineAudio(State& s);
void EngineContent(State& s);
void EngineRender(State& s);
void EngineUi(State& s);
void EngineTween(State& s);

void EngineTypes(State& s) {
  EngineCore(s);
  EngineAudio(s);
  EngineContent(s);
  EngineRender(s);
  EngineUi(s);
  EngineTween(s);
}

}  // namespace lua::bind
