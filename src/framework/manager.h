/*
 * Gives the framework's managers a common type above Base, adding just its type name.
 */
#pragma once
#include "framework/base.h"

namespace Tessel {

class Manager : public Base {
 public:
  COVE_TYPE_NAME(Manager)
};

}  // namespace Tessel
