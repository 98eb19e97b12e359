#pragma once
#include <string>

#include "engine/core/component.h"

namespace Tessel {

// Carries the name of the resource its object was made from.
class ResName : public engine::Component {
 public:
  COVE_TYPE_NAME(ResName)
  std::string resName;
};

}  // namespace Tessel
