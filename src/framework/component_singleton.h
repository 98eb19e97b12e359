#pragma once
// One component instance, found in the loaded scene on first use.
// A derived class that overrides OnCreate calls ComponentSingleton<T>::OnCreate() first.
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace Tessel {

template <class T>
class ComponentSingleton : public engine::Component {
 public:
  static T* Instance() {
    if (!held_) {
      if (auto* e = engine::Engine::Current()) held_ = e->scene().template FindComponent<T>(true);
      if (!held_) {
        engine::Log::Error("An instance of " + std::string(T::kTypeName) +
                           " is needed in the scene, but there is none.");
        return nullptr;
      }
    }
    return held_.Get();
  }
  static void SetInstance(T* value) { held_ = value; }
  // Whether an instance is held right now, without searching or logging.
  static bool HasInstance() { return static_cast<bool>(held_); }

  void OnCreate() override {
    if (held_) {
      if (held_.Get() != static_cast<T*>(this))
        engine::Log::Error("Repeat XComponentSingleton" + std::string(T::kTypeName));
      return;
    }
    held_ = static_cast<T*>(this);
  }

 private:
  static inline engine::Ref<T> held_;
};

}  // namespace Tessel
