#include "lua/state.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "lua/class_info.h"
#include "lua/coroutines.h"
#include "lua/libraries.h"

#include "lua/json_module.h"
#include "lua/lua51_habits.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
#if !COVE_LUAJIT
int luaopen_bit(lua_State* L);  // LuaJIT has its own bit built in
#endif
}

namespace lua {

namespace {

std::atomic<uint64_t> g_nextSerial{1};

void OpenNative(lua_State* L, const char* name, lua_CFunction open) {
  luaL_requiref(L, name, open, 0);  // enters package.loaded[name]
  lua_pop(L, 1);
}

// What the searcher found, gathered before anything can raise a Lua error, so no C++
// object is alive when the error unwinds.
struct Found {
  bool ok = false;
  std::string code, chunk, error;
};

Found Resolve(lua_State* L, const char* module) {
  Found f;
  State* s = State::From(L);
  if (!s->moduleResolver()) return f;
  try {
    f.ok = s->moduleResolver()(module, f.code, f.chunk, f.error);
  } catch (const std::exception& e) {
    f.ok = false;
    f.error = e.what();
  }
  return f;
}

// package.searchers entry: the host's script roots (bundles or the lua/ tree).
int Searcher(lua_State* L) {
  const char* module = luaL_checkstring(L, 1);
  int status;
  {
    Found f = Resolve(L, module);
    if (!f.ok) {
      lua_pushfstring(L, "\n\t%s", f.error.empty() ? "no script in the script roots" : f.error.c_str());
      return 1;
    }
    status = luaL_loadbuffer(L, f.code.data(), f.code.size(), ("@" + f.chunk).c_str());
    if (status == LUA_OK) {
      lua_pushlstring(L, f.chunk.data(), f.chunk.size());
      return 2;
    }
  }
  return luaL_error(L, "error loading module '%s':\n\t%s", module, lua_tostring(L, -1));
}

// Scripts' print goes to the engine log: the one place where output is visible.
int Print(lua_State* L) {
  int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  size_t len = 0;
  const char* text = lua_tolstring(L, -1, &len);
  engine::Log::Info(std::string_view(text, len));
  return 0;
}

}  // namespace

int Traceback(lua_State* L) {
  std::string text = ErrorText(L, 1);
  luaL_traceback(L, L, text.c_str(), 1);
  return 1;
}

std::string ErrorText(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TSTRING || lua_type(L, idx) == LUA_TNUMBER) {
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return std::string(s, n);
  }
  if (luaL_callmeta(L, idx, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    return s;
  }
  return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

void LogScriptError(std::string_view what, std::string_view message) {
  engine::Log::Errorf("[lua] {}: {}", what, message);
}

namespace {

// The Lua thread a stop request interrupts: the newest state alive (the game's host), or the
// coroutine it is running.
std::atomic<lua_State*> g_interruptible{nullptr};
// A request that no script has met yet: a coroutine resumed meanwhile takes it over.
std::atomic<bool> g_interruptPending{false};
std::atomic<const char*> g_interruptWhy{""};

void InterruptHook(lua_State* L, lua_Debug*) {
  lua_sethook(L, nullptr, 0, 0);  // once: the scripts' clean-up may run afterwards
  g_interruptPending.store(false);
  luaL_error(L, "interrupted: %s", g_interruptWhy.load());
}

void HookForInterrupt(lua_State* L) { lua_sethook(L, InterruptHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1); }

}  // namespace

void State::RequestInterrupt(const char* why) {
  g_interruptWhy.store(why);
  // Pending first, then the thread: a resume that swaps the thread in between sees the flag.
  g_interruptPending.store(true);
  if (lua_State* L = g_interruptible.load()) HookForInterrupt(L);
}

void State::CancelInterrupt() {
  g_interruptPending.store(false);
  if (lua_State* L = g_interruptible.load()) lua_sethook(L, nullptr, 0, 0);
}

namespace {

#if COVE_LUAJIT
// The coroutines being resumed on this thread, innermost first: LuaJIT's lua_resume does not
// refuse a coroutine that is running or has resumed another (it would cut its stack short).
struct Resuming {
  lua_State* co;
  const Resuming* outer;
};
thread_local const Resuming* t_resuming = nullptr;

// lua_resume with Lua 5.4's checks and result count.
int ResumeChecked(lua_State* co, lua_State* from, int nargs, int* nresults) {
  const char* refusal = nullptr;
  const int status = lua_status(co);
  if (status != LUA_OK && status != LUA_YIELD)
    refusal = "cannot resume dead coroutine";
  else if (co == from)
    refusal = "cannot resume non-suspended coroutine";
  else
    for (const Resuming* r = t_resuming; r && !refusal; r = r->outer)
      if (r->co == co) refusal = "cannot resume non-suspended coroutine";
  if (!refusal && status == LUA_OK && lua_gettop(co) == nargs) refusal = "cannot resume dead coroutine";
  if (refusal) {
    lua_pop(co, nargs);
    lua_pushstring(co, refusal);
    *nresults = 0;
    return LUA_ERRRUN;
  }
  const Resuming self{co, t_resuming};
  t_resuming = &self;
  const int result = lua_resume(co, nargs);
  t_resuming = self.outer;
  *nresults = result == LUA_OK || result == LUA_YIELD ? lua_gettop(co) : 0;
  return result;
}
#else
int ResumeChecked(lua_State* co, lua_State* from, int nargs, int* nresults) {
  return lua_resume(co, from, nargs, nresults);
}
#endif

}  // namespace

int State::Resume(lua_State* co, lua_State* from, int nargs, int* nresults) {
  lua_State* outer = g_interruptible.exchange(co);
  if (g_interruptPending.load()) HookForInterrupt(co);
  const int status = ResumeChecked(co, from, nargs, nresults);
  g_interruptible.store(outer);
  if (lua_gethook(co) == InterruptHook) lua_sethook(co, nullptr, 0, 0);  // not left to fire at its next resume
  // A request the coroutine did not meet (it yielded or ended first) goes to the thread
  // that resumed it.
  if (outer && g_interruptPending.load()) HookForInterrupt(outer);
  return status;
}

#if COVE_LUAJIT
namespace {

const char kStateKey = 0;

// A stop request sets a hook, which only the interpreter looks at: a loop LuaJIT compiled
// (`while true do end`) would run on. LuaJIT's sampling profiler, line by line, makes
// compiled code leave for the interpreter at every sample (each 50 ms of CPU time), and the
// hook fires there. It profiles one state in a process: the newest, as stop requests go to
// the newest (a state made on another thread leaves it where it is).
std::mutex g_profileMutex;
lua_State* g_profiled = nullptr;
std::thread::id g_profiledThread;

void IgnoreSample(void*, lua_State*, int, int) {}

void ProfileForStopRequests(lua_State* L) {
  std::lock_guard lock(g_profileMutex);
  if (g_profiled) {
    if (g_profiledThread != std::this_thread::get_id()) return;
    luaJIT_profile_stop(g_profiled);
  }
  luaJIT_profile_start(L, "li50", IgnoreSample, nullptr);
  g_profiled = L;
  g_profiledThread = std::this_thread::get_id();
}

void StopProfiling(lua_State* L) {
  std::lock_guard lock(g_profileMutex);
  if (g_profiled != L) return;
  luaJIT_profile_stop(L);
  g_profiled = nullptr;
}

}  // namespace

State* State::FromRegistry(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kStateKey);
  auto* s = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (s && s->L_ == L) {
    lastMain_ = L;
    lastState_ = s;
  }
  return s;
}
#endif

State::State(Libraries libraries) : core_(std::make_shared<StateCore>()), serial_(g_nextSerial.fetch_add(1)) {
  L_ = luaL_newstate();
  if (!L_) throw std::runtime_error("cannot create a Lua state (out of memory)");
  g_interruptible.store(L_);
#if COVE_LUAJIT
  lua_pushlightuserdata(L_, this);
  lua_rawsetp(L_, LUA_REGISTRYINDEX, &kStateKey);
  lastMain_ = L_;
  lastState_ = this;
#else
  *static_cast<State**>(lua_getextraspace(L_)) = this;
#endif
  core_->L = L_;
  OpenStandardLibraries(L_, libraries);
  OpenNative(L_, "lpeg", luaopen_lpeg);
#if !COVE_LUAJIT
  OpenNative(L_, "bit", luaopen_bit);
#endif
  OpenNative(L_, "cjson", OpenJson);
  OpenNative(L_, "cjson.safe", OpenJsonSafe);
  lua_register(L_, "print", Print);
  OpenInterruptibleCoroutines(L_);
#ifdef COVE_LUA51_HABITS
  OpenLua51Habits(L_);
#endif

  // Scripts come from the host's roots first (the preload table before them), then from
  // package.path as in standard Lua. Native modules (package.cpath) are not searched.
  const char* searchers = kLuaJit ? "loaders" : "searchers";  // Lua 5.1's name on LuaJIT
  lua_getglobal(L_, "package");
  lua_createtable(L_, 3, 0);
  lua_getfield(L_, -2, searchers);
  lua_rawgeti(L_, -1, 1);  // preload
  lua_rawseti(L_, -3, 1);
  lua_pushcfunction(L_, Searcher);
  lua_rawseti(L_, -3, 2);
  lua_rawgeti(L_, -1, 2);  // Lua files on package.path
  lua_rawseti(L_, -3, 3);
  lua_pop(L_, 1);
  lua_setfield(L_, -2, searchers);
  lua_pop(L_, 1);
#if COVE_LUAJIT
  ProfileForStopRequests(L_);
#endif
}

State::~State() {
  // References that outlive the state see it gone and release nothing.
  core_->L = nullptr;
  lua_State* self = L_;
  g_interruptible.compare_exchange_strong(self, nullptr);
#if COVE_LUAJIT
  StopProfiling(L_);
#endif
  lua_close(L_);  // runs __gc of every box while the class infos still exist
#if COVE_LUAJIT
  if (lastMain_ == L_) {
    lastMain_ = nullptr;
    lastState_ = nullptr;
  }
#endif
  L_ = nullptr;
}

bool State::PCall(int nargs, int nresults, std::string* error) {
  int base = lua_gettop(L_) - nargs;  // index of the function
  lua_pushcfunction(L_, Traceback);
  lua_insert(L_, base);
  int status = lua_pcall(L_, nargs, nresults, base);
  lua_remove(L_, base);
  if (status == LUA_OK) return true;
  std::string text = ErrorText(L_, -1);
  lua_pop(L_, 1);
  if (error)
    *error = std::move(text);
  else
    LogScriptError("error", text);
  return false;
}

bool State::DoString(std::string_view code, std::string_view chunkName) {
  std::string name(chunkName);
  if (luaL_loadbuffer(L_, code.data(), code.size(), name.c_str()) != LUA_OK) {
    std::string text = ErrorText(L_, -1);
    lua_pop(L_, 1);
    LogScriptError("syntax error", text);
    return false;
  }
  return PCall(0, 0);
}

bool State::DoModule(const std::string& module) {
  std::string code, chunk, error;
  bool found = false;
  if (resolver_) {
    try {
      found = resolver_(module, code, chunk, error);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  if (!found) {
    LogScriptError("cannot run '" + module + "'", error.empty() ? "no script in the script roots" : error);
    return false;
  }
  return DoString(code, "@" + chunk);
}

bool State::Require(const std::string& module) {
  PushPath("require");  // raw: a script's __index on the globals is not run outside a pcall
  lua_pushlstring(L_, module.data(), module.size());
  bool ok = PCall(1, 0);
  return ok;
}

void State::PushPath(std::string_view dotted) {
  lua_pushglobaltable(L_);
  size_t start = 0;
  while (start <= dotted.size()) {
    size_t dot = dotted.find('.', start);
    std::string_view part = dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    int t = lua_type(L_, -1);
    if (t != LUA_TTABLE && t != LUA_TUSERDATA) {
      lua_pop(L_, 1);
      lua_pushnil(L_);
      return;
    }
    lua_pushlstring(L_, part.data(), part.size());
    // Plain tables only: a raw lookup cannot raise from a script's __index.
    if (t == LUA_TTABLE)
      lua_rawget(L_, -2);
    else {
      lua_pop(L_, 1);
      lua_pushnil(L_);
    }
    lua_remove(L_, -2);
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}

ClassInfo* State::FindClass(const void* typeKey) const {
  auto it = byKey_.find(typeKey);
  return it == byKey_.end() ? nullptr : it->second;
}

ClassInfo* State::FindClassByName(std::string_view fullName) const {
  auto it = byName_.find(fullName);
  return it == byName_.end() ? nullptr : it->second;
}

ClassInfo* State::FindClassByEngineType(std::string_view typeName) const {
  auto it = byEngineType_.find(typeName);
  return it == byEngineType_.end() ? nullptr : it->second;
}

ClassInfo* State::CreateClass(const std::string& fullName, const void* typeKey) {
  auto info = std::make_unique<ClassInfo>();
  info->fullName = fullName;
  size_t dot = fullName.rfind('.');
  info->name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
  info->typeKey = typeKey;
  ClassInfo* raw = info.get();
  classes_.push_back(std::move(info));
  byName_[fullName] = raw;
  if (typeKey) byKey_[typeKey] = raw;
  return raw;
}

void State::SetTypeKey(ClassInfo* info, const void* typeKey) {
  info->typeKey = typeKey;
  byKey_[typeKey] = info;
}

void State::SetEngineTypeName(ClassInfo* info, std::string_view typeName) {
  byEngineType_[std::string(typeName)] = info;
}

}  // namespace lua
