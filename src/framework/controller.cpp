/*
 * Routes a message by name to its one registered command, or, when there is none, to the views
 * that listed the name. The Register and Remove methods edit two tables, which ExecuteCommand
 * reads under the same instance lock. It copies out what it needs and releases the lock before
 * calling anything, because the mutex is not recursive and a handler may register, remove or send
 * in turn.
 */
#include "framework/controller.h"

#include <algorithm>

namespace Tessel {

std::unique_ptr<Controller> Controller::m_instance;
std::mutex Controller::m_staticSyncRoot;

Controller& Controller::Instance() {
  if (!m_instance) {
    std::lock_guard lock(m_staticSyncRoot);
    if (!m_instance) m_instance = std::make_unique<Controller>();
  }
  return *m_instance;
}

// Ends the life of references from Instance(), including the pointer a Facade keeps from
// InitFramework. The next Instance() call builds an empty registry.
void Controller::Reset() {
  std::lock_guard lock(m_staticSyncRoot);
  m_instance.reset();
}

void Controller::InitializeController() {
  m_commandMap.clear();
  m_viewCmdMap.clear();
}

// A name has one command: registering it again replaces the earlier one.
void Controller::RegisterCommand(const std::string& name, CommandType type) {
  std::lock_guard lock(m_syncRoot);
  m_commandMap[name] = std::move(type);
}

bool Controller::HasCommand(const std::string& name) const {
  std::lock_guard lock(m_syncRoot);
  return m_commandMap.count(name) > 0;
}

void Controller::RemoveCommand(const std::string& name) {
  std::lock_guard lock(m_syncRoot);
  m_commandMap.erase(name);
}

void Controller::RegisterViewCommand(IView* view, const std::vector<std::string>& names) {
  std::lock_guard lock(m_syncRoot);
  auto it = std::find_if(m_viewCmdMap.begin(), m_viewCmdMap.end(), [view](auto& e) { return e.first == view; });
  if (it == m_viewCmdMap.end()) {
    m_viewCmdMap.emplace_back(view, names);
    return;
  }
  // Merges without repeats: a view holding A, B that registers B, C ends with A, B, C.
  for (auto& n : names)
    if (std::find(it->second.begin(), it->second.end(), n) == it->second.end()) it->second.push_back(n);
}

void Controller::RemoveViewCommand(IView* view, const std::vector<std::string>& names) {
  std::lock_guard lock(m_syncRoot);
  auto it = std::find_if(m_viewCmdMap.begin(), m_viewCmdMap.end(), [view](auto& e) { return e.first == view; });
  if (it == m_viewCmdMap.end()) return;
  // The view's entry stays even with no names left, so it keeps its place in the calling order.
  for (auto& n : names) std::erase(it->second, n);
}

void Controller::ForgetView(IView* view) {
  std::lock_guard lock(m_syncRoot);
  std::erase_if(m_viewCmdMap, [view](auto& e) { return e.first == view; });
}

std::vector<std::string> Controller::ViewCommands(IView* view) const {
  std::lock_guard lock(m_syncRoot);
  for (auto& [v, names] : m_viewCmdMap)
    if (v == view) return names;
  return {};
}

void Controller::ExecuteCommand(IMessage& message) {
  CommandType type;
  std::vector<IView*> views;
  {
    std::lock_guard lock(m_syncRoot);
    if (auto it = m_commandMap.find(message.Name()); it != m_commandMap.end()) {
      type = it->second;
    } else {
      for (auto& [view, names] : m_viewCmdMap)
        if (std::find(names.begin(), names.end(), message.Name()) != names.end()) views.push_back(view);
    }
  }
  // An empty function registered under a name silences it, since the views were not collected
  // either. A factory that returns null also runs nothing.
  if (type) {
    if (auto command = type()) command->Execute(message);
  }
  for (IView* view : views) view->OnMessage(message);
}

}  // namespace Tessel
