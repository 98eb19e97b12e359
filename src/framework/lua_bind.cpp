// Framework classes the scripts use.
#include "lua/binder.h"

namespace lua::bind {

void Framework(State& state) { (void)state; }

}  // namespace lua::bind
