#pragma once
// Manager look-ups by registry name for the scripts. Each gives the registered manager, or
// none. The managers travel to the scripts as their own bound classes.
#include "engine/core/component.h"

namespace Tessel {

class NetworkManager;

struct LuaHelper {
  static engine::Component* GetPanelManager();
  static engine::Component* GetResManager();
  static engine::Component* GetSDKManager();
  static NetworkManager* GetNetManager();
  static engine::Component* GetSoundManager();
  static engine::Component* GetUIManager();
  static engine::Component* GetPoolManager();
};

}  // namespace Tessel
