#pragma once
#include <memory>

#include "framework/facade.h"

namespace Tessel {

class AppFacade : public Facade {
 public:
  // Created on first use; its constructor runs InitFramework.
  static AppFacade& Instance();
  // Forgets the facade, its controller and the manager registry (tests, shutdown).
  static void Shutdown();

  AppFacade() { InitFramework(); }
  // Sends "StartUp" once: the command is removed after it ran.
  void StartUp();

 protected:
  void InitFramework() override;

 private:
  static std::unique_ptr<AppFacade> _instance;
};

}  // namespace Tessel
