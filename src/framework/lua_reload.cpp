// The Lua host's reload of script bundles that changed while the game runs (`cove dev`).
#include "lua/compat.h"

#include <filesystem>

#include "engine/content/asset_bundle.h"
#include "engine/core/asset.h"
#include "engine/core/ascii.h"
#include "framework/app_const.h"
#include "framework/lua_manager.h"
#include "framework/util.h"

namespace Tessel {

namespace {

// "Logic/Game.lua" -> "Logic/Game": the name `require` takes.
std::string ModuleName(const std::string& relPath) {
  return relPath.size() > 4 && relPath.compare(relPath.size() - 4, 4, ".lua") == 0
             ? relPath.substr(0, relPath.size() - 4)
             : relPath;
}

// The keys package.loaded may hold a module under: "Logic/Game" and "Logic.Game".
std::vector<std::string> LoadedKeys(const std::string& module) {
  std::string dotted = module;
  for (char& c : dotted)
    if (c == '/') c = '.';
  return dotted == module ? std::vector<std::string>{module} : std::vector<std::string>{module, dotted};
}

struct Changed {
  std::string module, code, chunk;
};

// Compiles a module's code onto the stack; false with the message, the stack as it was.
bool LoadChunk(lua_State* L, const std::string& code, const std::string& chunk, std::string& error) {
  const std::string name = "@" + chunk;
  if (luaL_loadbuffer(L, code.data(), code.size(), name.c_str()) == LUA_OK) return true;
  error = lua::ErrorText(L, -1);
  lua_pop(L, 1);
  return false;
}

}  // namespace

bool LuaManager::RunAgain(const std::string& module, const std::string& code, const std::string& chunk,
                          std::string& error) {
  lua_State* L = state_->L();
  const int top = lua_gettop(L);
  if (!LoadChunk(L, code, chunk, error)) return false;
  lua_pushstring(L, module.c_str());  // as require passes the name
  if (!state_->PCall(1, 1, &error)) {
    lua_settop(L, top);
    return false;
  }
  // What require would give from now on: the new result, under the keys it was loaded as.
  if (!lua_isnil(L, -1)) {
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    for (const std::string& key : LoadedKeys(module)) {
      lua_getfield(L, -1, key.c_str());
      const bool held = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (!held) continue;
      lua_pushvalue(L, -2);
      lua_setfield(L, -2, key.c_str());
    }
  }
  lua_settop(L, top);
  return true;
}

ScriptReload LuaManager::ReloadScripts(const std::vector<std::string>& bundleNames, bool run) {
  ScriptReload result;
  if (!state_) {
    result.error = "the Lua host has no state";
    return result;
  }
  lua_State* L = state_->L();
  const std::string dir = Util::DataPath() + "lua/";
  std::vector<std::pair<std::string, std::shared_ptr<engine::AssetBundle>>> fresh;
  std::vector<Changed> changed;
  for (const std::string& bundleName : bundleNames) {
    const std::string name = engine::AsciiLower(bundleName);
    auto bundle = OpenScriptBundle(dir + bundleName + AppConst::ExtName, "", result.error);
    if (!bundle) return result;
    auto old = searcher_.bundles().find(name);
    for (const engine::AssetEntry& e : bundle->entries()) {
      if (e.type != "text") continue;
      auto text = bundle->LoadAsset<engine::TextAsset>(e.name);
      if (!text) continue;
      std::shared_ptr<engine::TextAsset> was;
      if (old != searcher_.bundles().end() && old->second) was = old->second->LoadAsset<engine::TextAsset>(e.name);
      if (was && was->text() == text->text()) continue;
      Changed c{ModuleName(e.path), text->text(), e.path};
      if (name == "lua" && engine::AsciiLower(e.name) == "main.lua") result.mainChanged = true;
      result.modules.push_back(c.module);
      changed.push_back(std::move(c));
    }
    fresh.emplace_back(name, std::move(bundle));
  }
  // Every changed script must compile before anything of it runs.
  for (const Changed& c : changed) {
    if (!LoadChunk(L, c.code, c.chunk, result.error)) return result;
    lua_pop(L, 1);
  }
  if (!run || result.mainChanged) return result;

  // Which of them had run: required (in package.loaded) or run by DoFile.
  auto hadRun = [&](const std::string& module) {
    if (std::find(ran_.begin(), ran_.end(), module) != ran_.end()) return true;
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    bool loaded = false;
    for (const std::string& key : LoadedKeys(module)) {
      lua_getfield(L, -1, key.c_str());
      loaded = loaded || !lua_isnil(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return loaded;
  };
  std::vector<bool> rerun;
  for (const Changed& c : changed) rerun.push_back(hadRun(c.module));
  for (auto& [name, bundle] : fresh) searcher_.AddBundle(name, std::move(bundle));
  for (size_t i = 0; i < changed.size(); ++i) {
    if (!rerun[i]) continue;
    if (!RunAgain(changed[i].module, changed[i].code, changed[i].chunk, result.error)) return result;
    result.rerun.push_back(changed[i].module);
  }
  // The scripts' own reload step, when they have one.
  if (result.modules.empty()) return result;
  state_->PushPath("Game.OnReload");
  if (lua_type(L, -1) == LUA_TFUNCTION) {
    lua_createtable(L, static_cast<int>(result.modules.size()), 0);
    for (size_t i = 0; i < result.modules.size(); ++i) {
      lua_pushstring(L, result.modules[i].c_str());
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    state_->PCall(1, 0, &result.error);
  } else {
    lua_pop(L, 1);
  }
  return result;
}

}  // namespace Tessel
