#include "framework/main.h"

#include "engine/core/log.h"
#include "framework/app_facade.h"
#include "framework/util.h"
#include "lua/value.h"

namespace Tessel {

void Main::OnStart() { AppFacade::Instance().StartUp(); }

// Before the scripts have started these find no function and do nothing.
void Main::OnApplicationFocus(bool focus) {
  engine::Log::Info(focus ? "前台" : "后台");
  Util::CallMethod("Network", focus ? "FocusCheckNet" : "BackKickoutNet");
}

void Main::OnApplicationQuit() { Util::CallMethod("Network", "kickout"); }

}  // namespace Tessel
