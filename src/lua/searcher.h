#pragma once
// Where scripts come from. Module "A/B/C" (or "A.B.C", or "A/B/C.lua") is the text asset
// "C.lua" of the script bundle "lua_a_b" (folders lower-cased, joined with "_"); a
// top-level module is in the bundle "lua". Without bundle mode, scripts load from script
// folders (the data directory's lua/ tree): "A/B/C.lua" below the folder. The packer
// writes bundles by the same rule (LocateScript). Module names that would leave the script
// root ("../x", "/etc/x", "a//b") are refused.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lua/state.h"

namespace engine {
class AssetBundle;
}

namespace lua {

struct ScriptLocation {
  std::string bundle;   // "lua_logic"
  std::string asset;    // "Network.lua"
  std::string relPath;  // "Logic/Network.lua" (below a script folder)
};

// False with the reason when the name is empty or would leave the script root.
bool LocateScript(std::string_view module, ScriptLocation& out, std::string& error);

class ScriptSearcher {
 public:
  ScriptSearcher();
  ~ScriptSearcher();

  // Bundle mode: scripts come from the registered bundles only.
  void SetBundleMode(bool on) { bundleMode_ = on; }
  bool bundleMode() const { return bundleMode_; }
  // Registers a script bundle under its short name ("lua_logic"), replacing (and unloading)
  // an earlier one of that name.
  void AddBundle(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle);
  const std::map<std::string, std::shared_ptr<engine::AssetBundle>>& bundles() const { return bundles_; }
  // Script folders, searched in order of addition (outside bundle mode).
  void AddFolder(std::string folder);
  const std::vector<std::string>& folders() const { return folders_; }
  // Unloads every bundle and forgets the folders.
  void Clear();

  // The script's source; false when missing (error empty) or refused (error set).
  bool Find(const std::string& module, std::string& code, std::string& chunkName, std::string& error) const;
  // A resolver for lua::State that searches here (the searcher must outlive the state's use).
  ModuleResolver Resolver() const;

 private:
  bool bundleMode_ = false;
  std::map<std::string, std::shared_ptr<engine::AssetBundle>> bundles_;
  std::vector<std::string> folders_;
};

}  // namespace lua
