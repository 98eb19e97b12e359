#pragma once
// The process-wide registry of managers (components of the "GameManager" scene object,
// found by their registry names) and the synchronous notification dispatcher.
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/controller.h"

namespace Tessel {

class Facade {
 public:
  virtual ~Facade() = default;

  void RegisterCommand(const std::string& name, CommandType type);
  void RemoveCommand(const std::string& name);
  bool HasCommand(const std::string& name) const;
  void RegisterMultiCommand(CommandType type, std::initializer_list<std::string> names);
  void RemoveMultiCommand(std::initializer_list<std::string> names);
  // Runs the command registered for the name, or else every view listening to it. Main thread.
  void SendMessageCommand(const std::string& name, Body body = {});

  // Adds the pair when the name is not yet registered; an existing entry stays.
  void AddManager(const std::string& typeName, engine::Object* obj);
  // Adds a T made with `args` to "GameManager" under the name, unless the name is taken.
  template <class T, class... Args>
  void AddManager(const std::string& typeName, Args&&... args) {
    if (m_Managers.count(typeName) && m_Managers[typeName]) return;
    engine::SceneObject* gm = AppGameManager();
    if (!gm) {
      engine::Log::Errorf("AddManager {}: no \"GameManager\" scene object", typeName);
      return;
    }
    m_Managers[typeName] =
        engine::Ref<engine::Object>(static_cast<engine::Object*>(gm->AddComponent<T>(std::forward<Args>(args)...)));
  }
  // None when the name is not registered (or its manager is gone); a wrong type throws.
  template <class T>
  T* GetManager(const std::string& typeName) const {
    auto it = m_Managers.find(typeName);
    if (it == m_Managers.end() || !it->second) return nullptr;
    if (auto* t = dynamic_cast<T*>(it->second.Get())) return t;
    throw std::runtime_error("GetManager: \"" + typeName + "\" is a " + std::string(it->second->TypeName()) +
                             ", not the type asked for");
  }
  void RemoveManager(const std::string& typeName);
  engine::SceneObject* AppGameManager();

 protected:
  virtual void InitFramework();
  IController* m_controller = nullptr;
  static std::map<std::string, engine::Ref<engine::Object>> m_Managers;
  static engine::Ref<engine::SceneObject> m_GameManager;
};

}  // namespace Tessel
