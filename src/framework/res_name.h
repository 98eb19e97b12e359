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

template <class D>
void Describe(D& d, engine::Of<ResName>) {
  d.template Base<engine::Component>("Component").template Field<&ResName::resName>("resName");
}

}  // namespace Tessel
