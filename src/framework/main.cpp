#include "framework/main.h"

#include "engine/core/log.h"
#include "framework/app_facade.h"

namespace Tessel {

void Main::OnStart() { AppFacade::Instance().StartUp(); }

void Main::OnApplicationFocus(bool focus) { engine::Log::Info(focus ? "前台" : "后台"); }

void Main::OnApplicationQuit() {}

}  // namespace Tessel
