#pragma once
#include "framework/notification.h"

namespace Tessel {

class ControllerCommand : public ICommand {
 public:
  void Execute(IMessage&) override {}
};

// "DispatchMessage": reads the body and does nothing else.
class SocketCommand : public ControllerCommand {
 public:
  void Execute(IMessage& message) override { (void)message.GetBody(); }
};

}  // namespace Tessel
