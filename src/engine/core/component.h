#pragma once
// Components: behaviour attached to a scene object. The engine calls their hooks in a fixed
// order (see Engine::Step): OnCreate when added to an active object (or on its first
// activation), OnEnable, OnStart before the first update (next frame), OnUpdate, OnLateUpdate,
// OnDisable, OnDestroy, plus the application focus / pause / quit hooks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/describe.h"
#include "engine/core/message.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Engine;

// What takes the place of an asset a component holds (a rebuilt bundle's new asset of the
// same name and type), or null: the component keeps what it has.
using AssetReplacement = std::function<std::shared_ptr<Object>(const Object& old)>;

// What takes the place of the asset `held` points at, as its own type; null when it stays.
template <class A>
std::shared_ptr<A> ReplacementOf(const std::shared_ptr<A>& held, const AssetReplacement& replacement) {
  return held ? std::dynamic_pointer_cast<A>(replacement(*held)) : nullptr;
}

// Puts the replacement in `held`'s place; whether there was one.
template <class A>
bool ReplaceHeld(std::shared_ptr<A>& held, const AssetReplacement& replacement) {
  auto next = ReplacementOf(held, replacement);
  if (!next) return false;
  held = std::move(next);
  return true;
}

class Component : public Object {
 public:
  Component();
  ~Component() override;
  COVE_TYPE_NAME(Component)

  SceneObject* sceneObject() const { return owner_; }
  Transform* transform() const;
  const std::string& GetName() const;  // components share their object's name

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return live_; }

  // Routines run on this component: the first step runs before StartRoutine returns.
  // They stop when the component is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);

  // Delayed and repeating calls in game time, cancelled when the component is destroyed.
  void Invoke(std::string name, float delay, std::function<void()> fn);
  void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;
  // The method `name` of this component (its OnMessage) after `delay` game seconds; a name
  // the component does not answer is logged when due.
  void Invoke(std::string name, float delay);

  // A method called by name (animation events, Invoke by name, SceneObject::SendMessage).
  // True when this component has the method; the default has none.
  virtual bool OnMessage(std::string_view /*method*/, const MessageArg& /*arg*/) { return false; }

  // Hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool focus) {}
  virtual void OnApplicationPause(bool pause) {}
  virtual void OnApplicationQuit() {}

  // Assets held beyond the fields templates set (a cache of clips by name, a clip that must
  // keep playing): given their replacements, before those fields are (ReplaceAssetsInScene).
  // Returns how many changed.
  virtual int ReplaceAssets(const AssetReplacement& /*replacement*/) { return 0; }

  // After a template set this component's fields: one note for each value it will not use
  // as given ("'duration' -2 is taken as 0"). The template logs them once, naming itself, so
  // content with an absurd value does not pass unseen; the default has none.
  virtual void NoteUnusableValues(std::vector<std::string>& /*notes*/) const {}

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Engine;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool live_ = false;     // cached isActiveAndEnabled
  bool created_ = false;  // OnCreate has run
  bool started_ = false;  // OnStart has run
  bool startQueued_ = false;
  bool destroying_ = false;
  size_t slot_ = SIZE_MAX;  // index in the engine's component list
};

}  // namespace engine
