#pragma once
// The network manager ("NetworkManager"): opens the native protocol module "tdr" for the
// scripts and starts and unloads the scripts' Network module.
#include <string>

#include "framework/manager.h"

struct lua_State;

namespace Tessel {

class NetworkManager : public Manager {
 public:
  COVE_TYPE_NAME(NetworkManager)

  // Opens "tdr" (require "tdr" gives the module; it knows Util.DataPath), then calls
  // Network.Start(). Without a Lua host nothing happens.
  void OnInit();
  // Calls Network.Unload(), then closes every session of "tdr" (tdr.CloseAll).
  void Unload();
};

// The native "tdr" module (package.loaded.tdr, bound with the scripts' classes; made here when
// it is not): adds DataPath (the data directory the protocol files are read from, below
// "net/"), GetDataPath() and Version. Returns the table.
int OpenTdr(lua_State* L, const std::string& dataPath);

}  // namespace Tessel
