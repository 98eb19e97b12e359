/*
 * Enters the shell's widget types in the shared component registry, in one pass.
 */
#include "ui/ui_widgets.h"

#include "engine/core/component_registry.h"
#include "engine/render/animator.h"
#include "engine/render/video_player.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "ui/black_panel.h"
#include "ui/delay_auto_layout.h"
#include "ui/enhanced_controller.h"
#include "ui/global_tip.h"
#include "ui/loading.h"
#include "ui/qie_ping.h"
#include "ui/show_fps.h"
#include "ui/video.h"

namespace Tessel {

void RegisterUiWidgets() {
  auto& r = engine::ComponentRegistry::Get();
  // GlobalTip, registered first below, stands for the whole set: once it is present, the call
  // returns and registers none of the others.
  if (r.Contains("GlobalTip")) return;
  r.Register<GlobalTip>();
  r.Register<BlackPanel>();
  r.Register<Loading>();
  r.Register<QiePing>();
  r.Register<EnhancedController>();
  r.Register<ChatCell>();
  r.Register<DelayAutoLayout>();
  r.Register<video>();
  r.Register<ShowFPS>();
}

}  // namespace Tessel
