/*
 * Keeps one Lua state behind the shell and routes calls from C++ into it. OnCreate builds and
 * binds the state; InitStart then gives the searcher its folder and bundles before Main.lua runs,
 * because modules are resolved through that searcher. Teardown drops the state first and the
 * searcher's contents after. Calls made while no state exists report failure or do nothing.
 */
#include "framework/lua_manager.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/asset_bundle.h"
#include "engine/core/ascii.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/encrypt_util.h"
#include "framework/lua_looper.h"
#include "framework/manager_name.h"
#include "framework/shell_parts.h"
#include "framework/util.h"

namespace Tessel {

LuaManager::LuaManager(lua::Libraries libraries) : libraries_(libraries) {}
LuaManager::~LuaManager() {
  // The engine is tearing the scene down: no destroy requests now, just let go.
  if (looper_) looper_->SetHost(nullptr);
  // Reset by hand because searcher_ is declared after state_ and would otherwise be destroyed
  // first, while the state still had its resolver.
  state_.reset();
  searcher_.Clear();
}

LuaManager* LuaManager::Instance() { return AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua); }

void LuaManager::OnCreate() { CreateState(); }

void LuaManager::OnDestroy() { Close(); }

void LuaManager::CreateState() {
  // OnCreate and InitStart both come through here; the second finds the state in place, or builds
  // a new one after Close.
  if (state_) return;
  state_ = std::make_unique<lua::State>(libraries_);
  state_->SetModuleResolver(searcher_.Resolver());
  if (!InstalledShell().bindScripts) return;
  // Lives until the function returns, so it spans the whole binding call.
  lua::State::CollectorPause pause(*state_);
  InstalledShell().bindScripts(*state_);
}

// Built once, on first use. The order is the order the bundles are registered in; "bag" becomes
// "lua_ui_bag", which is both the file's stem and the searcher's key.
const std::vector<std::string>& LuaManager::ScriptBundleNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const char* ui : {"activity", "anqi", "bag", "biwu", "boss", "chat", "clan", "common", "fight", "gmd",
                           "houshan", "login", "main", "manager", "neigong", "public", "shop", "skill", "friend"})
      n.push_back(std::string("lua_ui_") + ui);
    for (const char* third : {"cjson", "luabitop", "pbc", "pblua", "sproto"})
      n.push_back(std::string("lua_3rd_") + third);
    for (const char* other : {"lua_base", "lua_common", "lua_filter", "lua_logic", "lua_table", "lua_view", "lua",
                              "lua_math", "lua_misc", "lua_system", "lua_system_reflection"})
      n.push_back(other);
    n.push_back("lua_engine");  // named after the engine's namespace
    return n;
  }();
  return names;
}

// Unscrambles the bytes in place, then takes one of two routes. An empty `unpacked` opens them
// from memory and leaves the disk alone, as ReloadScripts needs while it is still comparing;
// otherwise the plain archive is written out and opened from there.
std::shared_ptr<engine::AssetBundle> LuaManager::OpenScriptBundle(const std::string& file, const std::string& unpacked,
                                                                  std::string& error) {
  std::string bytes, why;
  if (!engine::ReadFile(file, bytes, &why)) {
    error = "cannot read script bundle " + file + " (" + why + ")";
    return nullptr;
  }
  try {
    EncryptUtil::packXor(bytes, nullptr);
  } catch (const std::exception& e) {
    error = "cannot unscramble script bundle " + file + ": " + e.what();
    return nullptr;
  }
  std::shared_ptr<engine::AssetBundle> bundle;
  if (unpacked.empty()) {
    bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes), file, &why);
  } else {
    if (!engine::WriteFileAtomic(unpacked, bytes, &why)) {
      error = "cannot write " + unpacked + ": " + why;
      return nullptr;
    }
    bundle = engine::AssetBundle::LoadFromFile(unpacked, &why);
  }
  // Unscrambled with a key other than the packer's, a sound bundle reads as noise.
  if (!bundle)
    error = "skipped broken script bundle " + file + ": " + why +
            " (was it packed with another script-bundle key? see COVE_PASSWORD)";
  return bundle;
}

void LuaManager::OpenScriptBundles() {
  const std::string dir = Util::DataPath() + "lua/";
  for (const std::string& name : ScriptBundleNames()) {
    const std::string file = dir + name + AppConst::ExtName;
    // With an error code the check yields false on a file system error instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    const std::string unpacked = dir + name + ".bytes";
    std::string error;
    auto bundle = OpenScriptBundle(file, unpacked, error);
    if (!bundle) engine::Log::Error("LuaManager: " + error);
    // A broken copy in the data directory is checked against the stored manifest and mended.
    if (!bundle)
      if (const std::string mended = RepairBrokenFile(file); !mended.empty()) {
        // The mended path may differ from `file`, but the plain archive still goes to the same
        // .bytes path.
        bundle = OpenScriptBundle(mended, unpacked, error);
        if (!bundle) engine::Log::Error("LuaManager: " + error);
      }
    // Lower case, since ReloadScripts looks the old bundle up by its lower-cased name.
    if (bundle) searcher_.AddBundle(engine::AsciiLower(name), std::move(bundle));
  }
}

bool LuaManager::InitStart() {
  CreateState();
  searcher_.AddFolder(Util::DataPath() + "lua");
  if (AppConst::LuaBundleMode) {
    searcher_.SetBundleMode(true);
    OpenScriptBundles();
  }
  // Set before Main.lua runs, so code called from it already sees started() as true; it stays true
  // when Main.lua fails.
  started_ = true;
  bool mainRan = DoFile("Main.lua");
  if (mainRan) {
    lua_State* L = state_->L();
    // Looked up first because CallFunction returns none both for a missing function and for a
    // failed one. A script without Main is no failure; a Main that raises is.
    state_->PushPath("Main");
    const bool hasMain = lua_type(L, -1) == LUA_TFUNCTION;
    lua_pop(L, 1);
    if (hasMain) mainRan = CallFunction("Main").has_value();
  }
  // Attached even when Main.lua failed; only the return value tells the caller.
  AttachDriver();
  return mainRan;
}

// Without a game manager object nothing is stored, so a later call can still attach the driver.
void LuaManager::AttachDriver() {
  if (looper_) return;
  if (engine::SceneObject* gm = facade().AppGameManager()) {
    looper_ = gm->AddComponent<LuaLooper>();
    looper_->SetHost(this);
  }
}

bool LuaManager::DoFile(const std::string& name) {
  if (!state_) return false;
  // Noted once per name and before the run, so a script that fails still counts as run when
  // ReloadScripts asks.
  if (std::find(ran_.begin(), ran_.end(), name) == ran_.end()) ran_.push_back(name);
  return state_->DoModule(name);
}

std::optional<std::vector<lua::Value>> LuaManager::CallFunction(const std::string& funcName,
                                                                const std::vector<lua::Value>& args) {
  if (!state_) return std::nullopt;
  lua_State* L = state_->L();
  // Both exits return the stack to this height, whatever the lookup pushed.
  int top = lua_gettop(L);
  state_->PushPath(funcName);
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    lua_settop(L, top);
    return std::nullopt;
  }
  lua::Function fn = lua::Function::FromStack(L, -1);
  lua_settop(L, top);
  return fn.CallValues(args);
}

void LuaManager::LuaGC() {
  if (state_) state_->FullGC();
}

// Leaves every member as it was before OnCreate, so a later InitStart can build a fresh state and
// attach a new driver. The driver loses its host first, so it holds no pointer to a closed one.
void LuaManager::Close() {
  if (looper_) {
    looper_->SetHost(nullptr);
    if (engine::Engine* e = engine::Engine::Current()) e->Destroy(looper_.Get());
    looper_.Reset();
  }
  state_.reset();
  searcher_.Clear();
  started_ = false;
  ran_.clear();
}

std::optional<std::vector<lua::Value>> Util::CallMethod(const std::string& module, const std::string& func) {
  return CallMethod(module, func, {});
}

std::optional<std::vector<lua::Value>> Util::CallMethod(const std::string& module, const std::string& func,
                                                        const std::vector<lua::Value>& args) {
  LuaManager* host = LuaManager::Instance();
  if (!host) return std::nullopt;
  // "Network" and "Start" become the path "Network.Start".
  return host->CallFunction(module + "." + func, args);
}

}  // namespace Tessel
