#include "framework/facade.h"

#include "framework/manager_name.h"
#include "framework/message.h"

namespace Tessel {

std::map<std::string, engine::Ref<engine::Object>> Facade::m_Managers;
engine::Ref<engine::SceneObject> Facade::m_GameManager;

void Facade::InitFramework() {
  if (!m_controller) m_controller = &Controller::Instance();
}

void Facade::RegisterCommand(const std::string& name, CommandType type) {
  m_controller->RegisterCommand(name, std::move(type));
}
void Facade::RemoveCommand(const std::string& name) { m_controller->RemoveCommand(name); }
bool Facade::HasCommand(const std::string& name) const { return m_controller->HasCommand(name); }

void Facade::RegisterMultiCommand(CommandType type, std::initializer_list<std::string> names) {
  for (auto& n : names) RegisterCommand(n, type);
}

void Facade::RemoveMultiCommand(std::initializer_list<std::string> names) {
  for (auto& n : names) RemoveCommand(n);
}

void Facade::SendMessageCommand(const std::string& name, Body body) {
  // The message lives on this stack frame, so a handler must not keep a reference to it after
  // returning.
  Message message(name, std::move(body), std::nullopt);
  m_controller->ExecuteCommand(message);
}

void Facade::AddManager(const std::string& typeName, engine::Object* obj) {
  auto it = m_Managers.find(typeName);
  // An entry whose object is gone does not count, so its name can be registered again.
  if (it != m_Managers.end() && it->second) return;
  m_Managers[typeName] = engine::Ref<engine::Object>(obj);
}

void Facade::RemoveManager(const std::string& typeName) {
  auto it = m_Managers.find(typeName);
  if (it == m_Managers.end()) return;
  if (engine::Object* o = it->second.Get(); o && dynamic_cast<engine::Component*>(o)) engine::Engine::Get().Destroy(o);
  m_Managers.erase(it);
}

engine::SceneObject* Facade::AppGameManager() {
  // The found object is cached, and searched for again once it is gone.
  if (!m_GameManager) {
    if (auto* e = engine::Engine::Current()) m_GameManager = e->scene().Find(ManagerName::Game);
  }
  return m_GameManager.Get();
}

}  // namespace Tessel
