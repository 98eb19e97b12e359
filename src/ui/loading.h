#pragma once
// A busy overlay under the fixed layer root: Show activates it, Hide deactivates it.
#include "framework/component_singleton.h"

namespace Tessel {

class Loading : public ComponentSingleton<Loading> {
 public:
  COVE_TYPE_NAME(Loading)
  void Show();
  void Hide();
  void OnCreate() override;
};

}  // namespace Tessel
