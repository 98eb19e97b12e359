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

template <class D>
void Describe(D& d, engine::Of<Loading>) {
  d.template Base<engine::Component>("Component")
      .template Method<&Loading::Show>("Show")
      .template Method<&Loading::Hide>("Hide");
}

}  // namespace Tessel
