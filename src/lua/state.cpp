#include "lua/state.h"

#include <atomic>

#include "engine/core/log.h"
#include "lua/class_info.h"
#include "lua/coroutines.h"
#include "lua/libraries.h"

#include "lua/json_module.h"
#include "lua/lua51_habits.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_bit(lua_State* L);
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

int State::Resume(lua_State* co, lua_State* from, int nargs, int* nresults) {
  lua_State* outer = g_interruptible.exchange(co);
  if (g_interruptPending.load()) HookForInterrupt(co);
  const int status = lua_resume(co, from, nargs, nresults);
  g_interruptible.store(outer);
  if (lua_gethook(co) == InterruptHook) lua_sethook(co, nullptr, 0, 0);  // not left to fire at its next resume
  // A request the coroutine did not meet (it yielded or ended first) goes to the thread
  // that resumed it.
  if (outer && g_interruptPending.load()) HookForInterrupt(outer);
  return status;
}

State::State(Libraries libraries) : core_(std::make_shared<StateCore>()), serial_(g_nextSerial.fetch_add(1)) {
  L_ = luaL_newstate();
  if (!L_) throw std::runtime_error("cannot create a Lua state (out of memory)");
  g_interruptible.store(L_);
  *static_cast<State**>(lua_getextraspace(L_)) = this;
  core_->L = L_;
  OpenStandardLibraries(L_, libraries);
  OpenNative(L_, "lpeg", luaopen_lpeg);
  OpenNative(L_, "bit", luaopen_bit);
  OpenNative(L_, "cjson", OpenJson);
  OpenNative(L_, "cjson.safe", OpenJsonSafe);
  lua_register(L_, "print", Print);
  OpenInterruptibleCoroutines(L_);
#ifdef COVE_LUA51_HABITS
  OpenLua51Habits(L_);
#endif

  // Scripts come from the host's roots first (the preload table before them), then from
  // package.path as in standard Lua. Native modules (package.cpath) are not searched.
  lua_getglobal(L_, "package");
  lua_createtable(L_, 3, 0);
  lua_getfield(L_, -2, "searchers");
  lua_rawgeti(L_, -1, 1);  // preload
  lua_rawseti(L_, -3, 1);
  lua_pushcfunction(L_, Searcher);
  lua_rawseti(L_, -3, 2);
  lua_rawgeti(L_, -1, 2);  // Lua files on package.path
  lua_rawseti(L_, -3, 3);
  lua_pop(L_, 1);
  lua_setfield(L_, -2, "searchers");
  lua_pop(L_, 1);
}

State::~State() {
  // References that outlive the state see it gone and release nothing.
  core_->L = nullptr;
  lua_State* self = L_;
  g_interruptible.compare_exchange_strong(self, nullptr);
  lua_close(L_);  // runs __gc of every box while the class infos still exist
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
