/*
 * Runs the start-up list with the stored driver settings, unless the environment check returns
 * false.
 */
#include "shell/start_up_command.h"

#include "framework/app_facade.h"
#include "framework/util.h"
#include "shell/shell.h"

namespace Tessel {

void StartUpCommand::Execute(IMessage&) {
  if (!Util::CheckEnvironment()) return;
  shell::AddStartUpParts(AppFacade::Instance(), driver_);
}

}  // namespace Tessel
