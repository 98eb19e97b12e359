/*
 * Gives managers a common base type and describes its inheritance from Base.
 */
#pragma once
#include "framework/base.h"

namespace Tessel {

class Manager : public Base {
 public:
  COVE_TYPE_NAME(Manager)
};

template <class D>
void Describe(D& d, engine::Of<Manager>) {
  d.template Base<Base>("Tessel.Base");
}

}  // namespace Tessel
