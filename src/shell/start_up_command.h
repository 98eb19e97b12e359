#pragma once
#include <utility>

#include "framework/controller_command.h"
#include "update/start_report.h"

namespace Tessel {

// "StartUp": adds every manager and shell component to "GameManager", in the one start-up
// order (shell::AddStartUpParts), the update driver made with the settings of this start.
class StartUpCommand : public ControllerCommand {
 public:
  explicit StartUpCommand(UpdateDriverSettings driver = {}) : driver_(std::move(driver)) {}
  void Execute(IMessage& message) override;

 private:
  UpdateDriverSettings driver_;
};

}  // namespace Tessel
