#pragma once
// The start-up component: on its first frame it starts the application facade.
#include "engine/core/component.h"

namespace Tessel {

class Main : public engine::Component {
 public:
  COVE_TYPE_NAME(Main)
  void OnStart() override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override;
};

}  // namespace Tessel
