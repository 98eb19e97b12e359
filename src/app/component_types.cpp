#include "app/component_types.h"

#include "engine/ui/ui_components.h"
#include "scheduling/scheduling_components.h"

namespace app {

void RegisterComponentTypes() {
  engine::RegisterUiComponents();
  RegisterSchedulingComponents();
}

}  // namespace app
