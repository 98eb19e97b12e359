#pragma once
// A hook, posted call or event handler that throws is reported and the frame goes on, as an
// engine does: one faulty component must not stop the game. `who` is only asked for its name
// when something failed, so the common path costs nothing.
#include <exception>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

inline std::string_view NameOf(const Component* c) { return c->TypeName(); }
inline std::string_view NameOf(std::string_view s) { return s; }

template <class Who, class F>
void Guarded(const char* what, const Who& who, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Errorf("{} of {} failed: {}", what, NameOf(who), e.what());
  } catch (...) {
    Log::Errorf("{} of {} failed with an unknown error", what, NameOf(who));
  }
}

}  // namespace engine
