#pragma once
// Puts its object back into the pool `cachName` `duration` seconds after each enable (or
// destroys it, with `needDes`). The pool forgets nothing: once returned, `cachName` is
// emptied, so whoever takes the object again names the pool again.
#include <string>

#include "engine/core/component.h"

class delayDestroy : public engine::Component {
 public:
  COVE_TYPE_NAME(delayDestroy)

  float duration = 0.2f;
  std::string cachName;
  bool needDes = false;

  void OnEnable() override;
  // The timed step: destroy, or return to the pool (when it still exists).
  void ReturnToPool();
};

template <class D>
void Describe(D& d, engine::Of<delayDestroy>) {
  d.template Base<engine::Component>("Component")
      .template Field<&delayDestroy::duration>("duration")
      .template Field<&delayDestroy::cachName>("cachName")
      .template Field<&delayDestroy::needDes>("needDes");
}
