// The engine's tween folder for the scripts: the tweens TweenHelper hands out, as handles to
// pause or kill.
#include "engine/tween/tween.h"
#include "lua/binder.h"

namespace lua::bind {

void EngineTween(State& s) { Class<engine::Tween>(s, "Tween").Base<engine::Object>("Object"); }

}  // namespace lua::bind
