/*
 * Connects a component to its owner and to the engine, which runs its routines and timed calls.
 * Enabling takes effect at once only on an active object; timed calls from all components share
 * the engine's invokes_ list, where the owner tells them apart.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

const std::string& Component::GetName() const {
  static const std::string empty;
  return owner_ ? owner_->GetName() : empty;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!owner_ || !owner_->activeInHierarchy() || destroying_) return;
  Engine& e = Engine::Get();
  if (enabled) {
    // A component that was disabled until now may not have had OnCreate, which must come before
    // activation. The flag is set first so that a nested SetEnabled cannot run the hook twice.
    if (!created_) {
      created_ = true;
      OnCreate();
    }
    e.Activate(this);
  } else if (live_) {
    e.Deactivate(this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!routine.valid()) return {};
  // The object's active state is tested, not enabled_, so a disabled component on an active object
  // can start routines.
  if (IsDestroyed() || destroying_ || !owner_ || !owner_->activeInHierarchy()) {
    Log::Warningf("Routine not started: {} on \"{}\" is inactive or destroyed", TypeName(), GetName());
    return {};
  }
  return Engine::Get().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  if (auto s = handle.state().lock(); s && s->owner == this) Engine::Get().routines().Stop(*s);
}

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
  InvokeRepeating(std::move(name), delay, 0, std::move(fn));
}

void Component::Invoke(std::string name, float delay) {
  std::string method = name;
  Invoke(std::move(name), delay, [this, method] {
    if (!OnMessage(method, {})) Log::Warningf("Invoke: {} on '{}' has no method '{}'", TypeName(), GetName(), method);
  });
}

void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
  if (IsDestroyed() || destroying_) return;
  Engine& e = Engine::Get();
  // The due time is absolute: at time 10 a delay of 2 gives 12. Invoke passes rate 0 for a single
  // call.
  e.invokes_.push_back({Ref<Component>(this), std::move(name), e.time().time + delay, rate, std::move(fn)});
}

void Component::CancelInvoke(const std::string& name) {
  // Entries are marked, not erased, so IsInvoking has to skip the cancelled ones.
  for (auto& inv : Engine::Get().invokes_)
    if (inv.owner.Get() == this && inv.name == name) inv.cancelled = true;
}

void Component::CancelInvoke() {
  for (auto& inv : Engine::Get().invokes_)
    if (inv.owner.Get() == this) inv.cancelled = true;
}

bool Component::IsInvoking(const std::string& name) const {
  for (auto& inv : Engine::Get().invokes_)
    if (inv.owner.Get() == this && inv.name == name && !inv.cancelled) return true;
  return false;
}

}  // namespace engine
