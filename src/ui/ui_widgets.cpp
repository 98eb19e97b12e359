/*
 * Enters the shell's widget types into the component registry, each with the members a template
 * may set. The quoted strings are the names templates use, so renaming a C++ member must leave its
 * string alone, or existing templates no longer match. Plain values are bound with Field and links
 * to other objects or components with Reference.
 */
#include "ui/ui_widgets.h"

#include "engine/core/component_registry.h"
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
  // GlobalTip is the first type registered and stands for the whole set: once it is present, a
  // repeated call returns before registering anything twice. New widgets therefore go below this
  // check.
  if (r.Contains("GlobalTip")) return;
  r.Register<GlobalTip>("GlobalTip")
      .Field<&GlobalTip::_waitTime>("_waitTime")
      .Field<&GlobalTip::_isUpdate>("_isUpdate")
      .Field<&GlobalTip::_checkClickObj>("_checkClickObj")
      .Reference<&GlobalTip::closeRect>("closeRect")
      .Reference<&GlobalTip::_equalObj>("_equalObj");
  r.Register<BlackPanel>("BlackPanel");
  r.Register<Loading>("Loading");
  r.Register<QiePing>("QiePing").Reference<&QiePing::hei>("hei");
  r.Register<EnhancedController>("EnhancedController")
      .Reference<&EnhancedController::_scroller>("_scroller")
      .Reference<&EnhancedController::_cellViewTemplate>("_cellViewTemplate");
  // ChatCell has no include of its own name here; it arrives through one of the widget headers
  // above.
  r.Register<ChatCell>("ChatCell")
      .Field<&ChatCell::cellIdentifier>("cellIdentifier")
      .Field<&ChatCell::headOffset>("headOffset")
      .Field<&ChatCell::nameOffset>("nameOffset")
      .Field<&ChatCell::msgOffset>("msgOffset")
      .Field<&ChatCell::talkOffset>("talkOffset")
      .Reference<&ChatCell::headIcon>("headIcon")
      .Reference<&ChatCell::nameRect>("nameRect")
      .Reference<&ChatCell::bgText>("bgText")
      .Reference<&ChatCell::chatText>("chatText")
      .Reference<&ChatCell::chatBG>("chatBG")
      .Reference<&ChatCell::sysText>("sysText")
      .Reference<&ChatCell::clanText>("clanText")
      .Reference<&ChatCell::medalRect>("medalRect");
  r.Register<DelayAutoLayout>("DelayAutoLayout").Field<&DelayAutoLayout::layoutType>("layoutType");
  // The registered name is lower case, like the class, and templates must spell it that way.
  r.Register<video>("video");
  r.Register<ShowFPS>("ShowFPS").Field<&ShowFPS::f_UpdateInterval>("f_UpdateInterval");
}

}  // namespace Tessel
