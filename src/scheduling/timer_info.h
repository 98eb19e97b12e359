#pragma once
// A subscriber of the framework's repeating timer service, and the one operation it offers.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/object.h"

namespace Tessel {

class ITimerBehaviour {
 public:
  virtual ~ITimerBehaviour() = default;
  virtual void TimerUpdate() = 0;
};

class TimerInfo {
 public:
  // `target` is an engine object (usually a component) that implements ITimerBehaviour.
  template <class T>
  requires(std::is_base_of_v<engine::Object, T>&& std::is_base_of_v<ITimerBehaviour, T>)
      TimerInfo(std::string className_, T* target_)
      : target(target_), className(std::move(className_)), behaviour_(target_) {}
  // For targets known only at run time (a script's): `behaviour` is `target` seen as its
  // ITimerBehaviour.
  TimerInfo(std::string className_, engine::Object* target_, ITimerBehaviour* behaviour)
      : target(target_), className(std::move(className_)), behaviour_(behaviour) {}

  int64_t tick = 0;
  bool stop = false;
  bool delete_ = false;  // "delete" itself is a keyword
  engine::Ref<engine::Object> target;
  std::string className;

  // The target's behaviour while the target lives, else null.
  ITimerBehaviour* Behaviour() const { return target ? behaviour_ : nullptr; }

 private:
  ITimerBehaviour* behaviour_;
};

}  // namespace Tessel
