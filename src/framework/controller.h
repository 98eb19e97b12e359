#pragma once
// The command registry: notification name -> command type, and views listening to names.
// Every operation takes the instance lock; commands and views run outside it.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/notification.h"

namespace Tessel {

class Controller : public IController {
 public:
  static Controller& Instance();
  // Drops the process-wide instance (a new engine in tests, or shutdown).
  static void Reset();

  Controller() { InitializeController(); }

  void RegisterCommand(const std::string& messageName, CommandType commandType) override;
  void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) override;
  void ExecuteCommand(IMessage& message) override;
  void RemoveCommand(const std::string& messageName) override;
  void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) override;
  bool HasCommand(const std::string& messageName) const override;
  // A view that goes away is dropped from every list (it must not be called afterwards).
  void ForgetView(IView* view);
  std::vector<std::string> ViewCommands(IView* view) const;

 protected:
  virtual void InitializeController();

 private:
  std::unordered_map<std::string, CommandType> m_commandMap;
  std::vector<std::pair<IView*, std::vector<std::string>>> m_viewCmdMap;  // in registration order
  mutable std::mutex m_syncRoot;
  static std::unique_ptr<Controller> m_instance;
  static std::mutex m_staticSyncRoot;
};

}  // namespace Tessel
