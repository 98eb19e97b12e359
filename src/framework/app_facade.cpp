/*
 * Creates the single facade on demand and runs the installed shell's start-up command through it.
 * The shell's startUp must be set before the first Instance() call, because the constructor
 * registers the command only if it finds one.
 */
#include "framework/app_facade.h"

#include "framework/noti_const.h"
#include "framework/shell_parts.h"

namespace Tessel {

std::unique_ptr<AppFacade> AppFacade::_instance;

AppFacade& AppFacade::Instance() {
  if (!_instance) _instance = std::make_unique<AppFacade>();
  return *_instance;
}

void AppFacade::Shutdown() {
  _instance.reset();
  m_Managers.clear();
  m_GameManager.Reset();
  Controller::Reset();
}

void AppFacade::InitFramework() {
  Facade::InitFramework();
  if (InstalledShell().startUp) RegisterCommand(NotiConst::START_UP, InstalledShell().startUp);
}

ShellParts& InstalledShell() {
  static ShellParts parts;
  return parts;
}

void AppFacade::StartUp() {
  SendMessageCommand(NotiConst::START_UP);
  RemoveMultiCommand({NotiConst::START_UP});
}

}  // namespace Tessel
