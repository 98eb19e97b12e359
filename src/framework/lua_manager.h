#pragma once
// The Lua host ("LuaScriptMgr"): one Lua state with every bound class, the script roots
// (script bundles or the data directory's lua/ tree) and the per-frame driver.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/manager.h"
#include "lua/searcher.h"
#include "lua/state.h"
#include "lua/value.h"

namespace Tessel {

class LuaLooper;

class LuaManager : public Manager {
 public:
  COVE_TYPE_NAME(LuaManager)

  // `libraries`: the standard libraries of its state, the game's set by default (no
  // programs, no native code); `cove exec` asks for the whole library.
  explicit LuaManager(lua::Libraries libraries = lua::Libraries::Game);
  ~LuaManager() override;

  // The host registered as "LuaScriptMgr", or null.
  static LuaManager* Instance();

  // Creates the state: its standard libraries, lpeg, bit, cjson ("cjson", "cjson.safe"), and
  // every class bound for the scripts.
  void OnCreate() override;
  void OnDestroy() override;

  // Adds the data directory's lua/ folder, opens the script bundles (bundle mode), runs
  // "Main.lua" and calls its global Main(), then attaches the per-frame driver.
  // False when Main.lua did not load or its Main raised (the error is logged).
  bool InitStart();
  // Runs a script by module path ("Logic/Game"); false (logged) when missing or failing.
  bool DoFile(const std::string& name);
  // Calls a global function by dotted name ("Game.OnInitOK") with the arguments and returns
  // its results; none when there is no such function (no error) or the call failed (logged).
  std::optional<std::vector<lua::Value>> CallFunction(const std::string& funcName,
                                                      const std::vector<lua::Value>& args = {});
  void LuaGC();
  // Adds the per-frame driver to the "GameManager" scene object (once).
  void AttachDriver();
  // Detaches the driver and disposes of the state (held references then release nothing).
  void Close();

  // The script bundles opened from the data directory: for each name of the list whose
  // "lua/<name>.assetbundle" exists, the file is unscrambled, written beside itself as
  // "lua/<name>.bytes", opened and registered under its name. Missing ones are skipped;
  // broken ones are skipped with an error line naming the file.
  static const std::vector<std::string>& ScriptBundleNames();
  void OpenScriptBundles();

  lua::State* state() const { return state_.get(); }
  lua::ScriptSearcher& searcher() { return searcher_; }
  bool started() const { return started_; }

 private:
  void CreateState();

  lua::Libraries libraries_;
  std::unique_ptr<lua::State> state_;
  lua::ScriptSearcher searcher_;
  engine::Ref<LuaLooper> looper_;
  bool started_ = false;
};

}  // namespace Tessel
