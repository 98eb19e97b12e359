#pragma once
#include "framework/controller_command.h"

namespace Tessel {

// "StartUp": adds every manager and shell component to "GameManager", in the one start-up
// order (shell::AddStartUpParts).
class StartUpCommand : public ControllerCommand {
 public:
  void Execute(IMessage& message) override;
};

}  // namespace Tessel
