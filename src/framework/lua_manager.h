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

namespace engine {
class AssetBundle;
}

namespace Tessel {

class LuaLooper;

// What a reload of changed script bundles found and did (LuaManager::ReloadScripts).
struct ScriptReload {
  std::vector<std::string> modules;  // changed modules, by the name `require` takes ("Logic/Game")
  std::vector<std::string> rerun;    // those that had run and ran again
  bool mainChanged = false;          // Main.lua changed: the scripts must start again
  std::string error;                 // the script that did not compile or raised, with its message
};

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

  // Script bundles an update changed while the game runs ("lua_logic": the data directory's
  // lua/lua_logic.assetbundle): finds the scripts that differ from those loaded and compiles
  // each. With `run`, and when all compile and Main.lua is not among them, the new bundles
  // take the old ones' place and every changed module that had run runs again in the running
  // state (`require` then gives what it returned), in bundle and name order, then the
  // scripts' Game.OnReload(modules) when they define it. A script that does not compile
  // leaves everything as it was; one that raises stops the reload there. Nothing is logged:
  // the result says what happened.
  ScriptReload ReloadScripts(const std::vector<std::string>& bundleNames, bool run);

  lua::State* state() const { return state_.get(); }
  lua::ScriptSearcher& searcher() { return searcher_; }
  bool started() const { return started_; }

 private:
  void CreateState();
  // The file unscrambled and opened; null with the reason, and with `unpacked` (the path to
  // write the plain archive to) the plain archive kept there, as the searcher reads it.
  static std::shared_ptr<engine::AssetBundle> OpenScriptBundle(const std::string& file, const std::string& unpacked,
                                                               std::string& error);
  // Runs a module's code in the state, its result in package.loaded as `require` leaves it.
  bool RunAgain(const std::string& module, const std::string& code, const std::string& chunk, std::string& error);

  lua::Libraries libraries_;
  std::unique_ptr<lua::State> state_;
  lua::ScriptSearcher searcher_;
  engine::Ref<LuaLooper> looper_;
  bool started_ = false;
  std::vector<std::string> ran_;  // modules run by DoFile, which `require` does not note
};

}  // namespace Tessel
