#pragma once
// One Lua state (Lua 5.4 or LuaJIT 2.1, see lua/compat.h) with the standard libraries (the
// game's set by default, see lua/libraries.h), lpeg, bit and cjson ("cjson" and "cjson.safe")
// opened natively, a module searcher the host feeds, and the class registry of the binder. Every call from C++ into Lua
// made here is protected and logs a traceback.
#include "lua/compat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lua/libraries.h"

namespace lua {

struct ClassInfo;

// Shared by a state and every reference into it, so a reference that outlives the state
// knows not to touch it.
struct StateCore {
  lua_State* L = nullptr;
  int64_t liveRefs = 0;
  int64_t releasedRefs = 0;
};

// Finds the source of a module for `require` (and DoModule). Returns false with the reason
// in `error` when the module is not there or must not be loaded (a name leaving the root).
using ModuleResolver =
    std::function<bool(const std::string& module, std::string& code, std::string& chunkName, std::string& error)>;

class State {
 public:
  explicit State(Libraries libraries = Libraries::Game);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  lua_State* L() const { return L_; }

  // Makes the script running in the newest live state stop with a Lua error at its next
  // instruction (an instruction-count hook that removes itself). It only sets the hook, which
  // the Lua core allows while the state runs (from a signal handler or the signal thread).
  // A script that catches the error goes on running. The error reads "interrupted: " + why
  // (a string that lives for the whole program, such as a literal).
  static void RequestInterrupt(const char* why = "the program was asked to stop");
  // Takes back a request that no script met (main thread, between frames).
  static void CancelInterrupt();
  // lua_resume that a stop request reaches: a hook belongs to one Lua thread, so one set on
  // the main thread never stops a coroutine stuck in a loop. While `co` runs it is the thread
  // a request hooks. The scripts' coroutine.resume and coroutine.wrap go through it too.
  static int Resume(lua_State* co, lua_State* from, int nargs, int* nresults);
#if COVE_LUAJIT
  // LuaJIT has no extra space beside a state: the pointer is kept in the registry, and the
  // main thread of the state used last is remembered (most lookups come from it).
  static State* From(lua_State* L) { return L == lastMain_ ? lastState_ : FromRegistry(L); }
#else
  static State* From(lua_State* L) { return *static_cast<State**>(lua_getextraspace(L)); }
#endif
  const std::shared_ptr<StateCore>& core() const { return core_; }
  uint64_t serial() const { return serial_; }

  // Runs a chunk; a syntax or run-time error is logged with its traceback and gives false.
  bool DoString(std::string_view code, std::string_view chunkName = "=(string)");
  // Loads the module through the resolver and runs it, like `require` but always running it;
  // returns false (logged) when it is missing, refused or fails.
  bool DoModule(const std::string& module);
  // `require(module)` in protected mode; false (logged) on failure.
  bool Require(const std::string& module);

  // Calls the function below `nargs` arguments on the stack. On success leaves `nresults`
  // results (LUA_MULTRET for all); on failure leaves nothing, writes the message with the
  // traceback to the engine log (or to `error` when given, then nothing is logged).
  bool PCall(int nargs, int nresults, std::string* error = nullptr);

  // Pushes the value at a dotted global path ("Network.Start"); nil when any step is missing.
  void PushPath(std::string_view dotted);

  void SetModuleResolver(ModuleResolver resolver) { resolver_ = std::move(resolver); }
  const ModuleResolver& moduleResolver() const { return resolver_; }

  void FullGC() { lua_gc(L_, LUA_GCCOLLECT); }
  // Holds the collector off while objects that live as long as the state are made (every
  // bound class): a collection meanwhile would only walk them, a third of the time binding took.
  class CollectorPause {
   public:
    explicit CollectorPause(State& state) : L_(state.L_) { lua_gc(L_, LUA_GCSTOP); }
    ~CollectorPause() { lua_gc(L_, LUA_GCRESTART); }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

   private:
    lua_State* L_;
  };

  // Binder registry.
  ClassInfo* FindClass(const void* typeKey) const;
  ClassInfo* FindClassByName(std::string_view fullName) const;
  ClassInfo* FindClassByEngineType(std::string_view typeName) const;
  ClassInfo* CreateClass(const std::string& fullName, const void* typeKey);
  void SetEngineTypeName(ClassInfo* info, std::string_view typeName);
  void SetTypeKey(ClassInfo* info, const void* typeKey);

  int64_t liveRefs() const { return core_->liveRefs; }
  int64_t releasedRefs() const { return core_->releasedRefs; }

 private:
  lua_State* L_ = nullptr;
  std::shared_ptr<StateCore> core_;
  uint64_t serial_;
  ModuleResolver resolver_;
  // Looked up by string_view without a copy: every engine object pushed asks for its class.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using ByName = std::unordered_map<std::string, ClassInfo*, NameHash, std::equal_to<>>;
  std::vector<std::unique_ptr<ClassInfo>> classes_;
  ByName byName_;
  std::unordered_map<const void*, ClassInfo*> byKey_;
  ByName byEngineType_;
#if COVE_LUAJIT
  static State* FromRegistry(lua_State* L);
  static inline thread_local lua_State* lastMain_ = nullptr;
  static inline thread_local State* lastState_ = nullptr;
#endif
};

// Message handler for lua_pcall: the error text followed by a traceback.
int Traceback(lua_State* L);
// Text of any error value (strings, numbers, objects with __tostring, others by type).
std::string ErrorText(lua_State* L, int idx);
// Writes a script error to the engine log.
void LogScriptError(std::string_view what, std::string_view message);

}  // namespace lua
