#include "shell/play_script.h"

#include <lua.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/lua_manager.h"
#include "lua/state.h"
#include "shell/script_controls_bind.h"

namespace shell {

namespace {

int64_t FrameCount() { return engine::Engine::Get().time().frameCount; }

lua_State* HostState() {
  Tessel::LuaManager* host = Tessel::LuaManager::Instance();
  return host && host->state() ? host->state()->L() : nullptr;
}

}  // namespace

void PlayScript::OnUpdate() {
  if (done_) return;
  if (thread_ == LUA_NOREF) {
    if (!start || !start->scriptsStarted || !Start()) return;
  }
  if (waitFrames_ > 0 && --waitFrames_ > 0) return;
  Resume();
}

bool PlayScript::Start() {
  Tessel::LuaManager* host = Tessel::LuaManager::Instance();
  if (!host || !host->state()) return false;
  BindPlayControls(*host->state());
  lua_State* L = host->state()->L();
  lua_State* co = lua_newthread(L);
  thread_ = luaL_ref(L, LUA_REGISTRYINDEX);
  if (luaL_loadfilex(co, path.c_str(), "t") != LUA_OK) {
    End(lua_tostring(co, -1) ? lua_tostring(co, -1) : "cannot load the file");
    return false;
  }
  engine::Log::Infof("run script: {} started at frame {}", path, FrameCount());
  return true;
}

void PlayScript::Resume() {
  lua_State* L = HostState();
  if (!L) return End("the game's Lua host is gone");
  lua_rawgeti(L, LUA_REGISTRYINDEX, thread_);
  lua_State* co = lua_tothread(L, -1);
  lua_pop(L, 1);
  int given = 0;
  if (!started_) {
    started_ = true;
    for (const std::string& a : args) lua_pushlstring(co, a.data(), a.size());
    given = static_cast<int>(args.size());
  }
  int results = 0;
  const int status = lua::State::Resume(co, L, given, &results);  // Ctrl-C reaches a script stuck in a loop
  if (status == LUA_YIELD) {
    waitFrames_ = results > 0 && lua_isinteger(co, -results) ? static_cast<int>(lua_tointeger(co, -results)) : 1;
    if (waitFrames_ < 1) waitFrames_ = 1;
    lua_pop(co, results);
    return;
  }
  if (status == LUA_OK) {
    engine::Log::Infof("run script: {} ended at frame {}", path, FrameCount());
    return End("");
  }
  const char* msg = lua_tostring(co, -1);
  luaL_traceback(L, co, msg ? msg : "error object is not a string", 0);
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  End(text);
}

void PlayScript::End(const std::string& error) {
  done_ = true;
  if (!error.empty()) {
    if (failure) *failure = error;
    engine::Log::Errorf("run script: {}: {}", path, error);
  }
  if (lua_State* L = HostState(); L && thread_ != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, thread_);
  thread_ = LUA_NOREF;
  engine::Engine::Get().RequestQuit();
}

void PlayScript::OnDestroy() {
  if (lua_State* L = HostState(); L && thread_ != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, thread_);
  thread_ = LUA_NOREF;
}

}  // namespace shell
