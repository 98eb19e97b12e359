#include "framework/lua_helper.h"

#include "framework/app_facade.h"
#include "framework/manager_name.h"
#include "framework/network_manager.h"

namespace Tessel {

namespace {
// Gives null for an unknown or vanished manager, but throws if the entry is not a component.
engine::Component* Find(const char* name) { return AppFacade::Instance().GetManager<engine::Component>(name); }
}  // namespace

engine::Component* LuaHelper::GetPanelManager() { return Find(ManagerName::Panel); }
engine::Component* LuaHelper::GetResManager() { return Find(ManagerName::Resource); }
engine::Component* LuaHelper::GetSDKManager() { return Find(ManagerName::SDK); }
NetworkManager* LuaHelper::GetNetManager() {
  return AppFacade::Instance().GetManager<NetworkManager>(ManagerName::Network);
}
engine::Component* LuaHelper::GetSoundManager() { return Find(ManagerName::Sound); }
engine::Component* LuaHelper::GetUIManager() { return Find(ManagerName::UI); }
engine::Component* LuaHelper::GetPoolManager() { return Find(ManagerName::ObjectPool); }

}  // namespace Tessel
