#pragma once
// Hides its scene object (and every child) for `delayTime` seconds from its first frame.
#include "engine/core/component.h"

class Delay : public engine::Component {
 public:
  COVE_TYPE_NAME(Delay)

  float delayTime = 1;  // game seconds; scene data may set another value

  void OnStart() override;
  // Shows the object and its children again.
  void DelayFunc();
};

template <class D>
void Describe(D& d, engine::Of<Delay>) {
  d.template Base<engine::Component>("Component").template Field<&Delay::delayTime>("delayTime");
}
