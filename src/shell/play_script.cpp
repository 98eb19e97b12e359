#include "shell/play_script.h"

#include "lua/compat.h"

#include <algorithm>
#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/lua_manager.h"
#include "lua/state.h"
#include "shell/script_controls_bind.h"

namespace shell {

namespace {

int64_t FrameCount() { return engine::Engine::Get().time().frameCount; }

}  // namespace

lua_State* PlayScript::HostState() const {
  Tessel::LuaManager* host = Tessel::LuaManager::Instance();
  return host && host->state() && host->state()->serial() == state_ ? host->state()->L() : nullptr;
}

void PlayScript::OnUpdate() {
  if (done_) return;
  // The game's scripts started again in a fresh state: the coroutine went with the old one.
  if (thread_ != LUA_NOREF && !HostState()) {
    engine::Log::Infof("run script: {} starts over with the game's scripts", path);
    thread_ = LUA_NOREF;
    started_ = false;
    waitFrames_ = 0;
  }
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
  state_ = host->state()->serial();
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
  ArmDeadline();
  const int status = lua::State::Resume(co, L, given, &results);  // Ctrl-C reaches a script stuck in a loop
  deadline_.Disarm();
  std::string error;
  if (status == LUA_YIELD) {
    error = FramesToWait(co, results, waitFrames_);
    lua_pop(co, results);
    if (error.empty()) return;
  } else if (status == LUA_OK) {
    engine::Log::Infof("run script: {} ended at frame {}", path, FrameCount());
    return End("");
  } else {
    const char* msg = lua_tostring(co, -1);
    error = msg ? msg : "error object is not a string";
  }
  luaL_traceback(L, co, error.c_str(), 0);  // a yielded coroutine's traceback shows the yield
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  End(text);
}

std::string PlayScript::FramesToWait(lua_State* co, int results, int64_t& frames) {
  frames = 1;
  if (results == 0 || lua_isnil(co, -results)) return {};
  int whole = 0;
  const lua_Integer n = lua_type(co, -results) == LUA_TNUMBER ? lua_tointegerx(co, -results, &whole) : 0;
  if (!whole) {
    // 60.0 is sixty frames (a number computed in floats), 1.5 is no number of frames.
    std::string given = luaL_tolstring(co, -results, nullptr);
    lua_pop(co, 1);
    return "coroutine.yield(" + given + "): the frames to wait must be a whole number (or nothing, for one)";
  }
  frames = std::max<lua_Integer>(n, 1);
  return {};
}

// A frame the script holds for longer than the rest of the run may take (its --seconds left,
// or its --frames left at the frame rate) ends the script. At least a second, so that a script
// which merely works hard in one frame of a slow build is not cut short near the end.
void PlayScript::ArmDeadline() {
  if (frameLimit <= 0 && secondsLimit <= 0) return;
  const engine::Engine& e = engine::Engine::Get();
  double left = 0;
  const char* why = "";
  if (secondsLimit > 0) {
    left = secondsLimit - e.time().realtimeSinceStartup;
    why = "the script held its frame past the run's --seconds limit";
  } else {
    left = static_cast<double>(frameLimit - e.time().frameCount) / e.targetFrameRate();
    why = "the script held its frame past the run's --frames limit";
  }
  const auto wait = std::chrono::duration<double>(std::max(left, 1.0));
  deadline_.Arm(ScriptDeadline::Clock::now() + std::chrono::duration_cast<ScriptDeadline::Clock::duration>(wait), why);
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
