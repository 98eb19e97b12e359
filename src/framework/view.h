#pragma once
#include "framework/base.h"

namespace Tessel {

class View : public Base, public IView {
 public:
  COVE_TYPE_NAME(View)
  void OnMessage(IMessage&) override {}
  // A destroyed view must not be called again: drop it from the controller.
  void OnDestroy() override { Controller::Instance().ForgetView(this); }
};

}  // namespace Tessel
