#pragma once
#include "framework/controller_command.h"

namespace Tessel {

// Adds every manager and shell component to "GameManager", in the one start-up order.
class StartUpCommand : public ControllerCommand {
 public:
  void Execute(IMessage& message) override;
};

}  // namespace Tessel
