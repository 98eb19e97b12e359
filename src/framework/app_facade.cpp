#include "framework/app_facade.h"

#include "framework/noti_const.h"
#include "framework/start_up_command.h"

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
  RegisterCommand(NotiConst::START_UP, CommandTypeOf<StartUpCommand>());
}

void AppFacade::StartUp() {
  SendMessageCommand(NotiConst::START_UP);
  RemoveMultiCommand({NotiConst::START_UP});
}

}  // namespace Tessel
