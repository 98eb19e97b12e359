/*
 * Assembles the running application on the facade in one pass: first the view and the socket
 * command, then the named managers, then the plain components, and last the game manager. The
 * order of the calls is the start-up order, so moving one changes what the later ones find in
 * place.
 */
#include "framework/start_up_command.h"

#include "assets/kv_assetbundle_load.h"
#include "engine/core/log.h"
#include "framework/app_facade.h"
#include "framework/app_view.h"
#include "update/game_manager.h"
#include "framework/lua_manager.h"
#include "framework/network_manager.h"
#include "framework/manager_name.h"
#include "framework/noti_const.h"
#include "framework/util.h"
#include "scheduling/kv_timer_manager.h"
#include "sdk/sdk_manager.h"
#include "sound/sound_manager.h"
#include "ui/ui_manager.h"
#include "update/thread_manager.h"

namespace Tessel {

namespace {

template <class T>
void AddManager(AppFacade& facade, const char* name) {
  facade.AddManager<T>(name);
  engine::Log::Infof("StartUp: manager {}", name);
}

// Unlike AddManager, this gives the facade no name to look the component up by. Without a game
// manager object it adds and logs nothing.
template <class T>
void AddPlain(AppFacade& facade) {
  if (engine::SceneObject* gm = facade.AppGameManager()) {
    gm->AddComponent<T>();
    engine::Log::Infof("StartUp: component {}", T::kTypeName);
  }
}

}  // namespace

void StartUpCommand::Execute(IMessage&) {
  if (!Util::CheckEnvironment()) return;
  AppFacade& facade = AppFacade::Instance();
  // A missing engine or "GlobalGenerator" object skips just this step; start-up goes on.
  if (auto* e = engine::Engine::Current())
    if (engine::SceneObject* generator = e->scene().Find("GlobalGenerator")) generator->AddComponent<AppView>();
  facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE, CommandTypeOf<SocketCommand>());

  // Managers, registered under their names, in this order.
  AddManager<LuaManager>(facade, ManagerName::Lua);
  AddManager<SoundManager>(facade, ManagerName::Sound);
  AddManager<NetworkManager>(facade, ManagerName::Network);
  AddManager<qelsdk::SDKManager>(facade, ManagerName::SDK);
  AddManager<ThreadManager>(facade, ManagerName::Thread);
  AddManager<KvAssetbundleLoad>(facade, ManagerName::Assets);
  AddManager<UIManager>(facade, ManagerName::UI);

  // Plain components, in this order.
  AddPlain<AppView>(facade);
  AddPlain<KvTimerManager>(facade);

  // The update driver comes last: its creation starts the update.
  AddManager<GameManager>(facade, ManagerName::Game);
  engine::Log::Info("StartUp: done");
}

}  // namespace Tessel
