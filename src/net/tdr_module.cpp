/*
 * Ties network sessions to one Lua state: it keeps a TdrModule in the registry, finds session
 * objects by id and calls their Lua callbacks. Adopt records a session object in a weak table; on
 * each engine update the hook from HookFrames runs Pump, which has the hub pass events to Deliver,
 * and that looks the object up and calls its function. Prepare must run before Adopt or Deliver,
 * since both index the table it creates.
 */
#include "net/tdr_module.h"

#include <new>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "lua/state.h"
#include "lua/user_table.h"
#include "net/hub.h"
#include "net/protocols.h"

namespace net {

namespace {

// Registry keys: addresses only this file knows.
const char kModuleKey = 0;
const char kSessionsKey = 0;  // id -> session object, weak values
// A session's callbacks ({OnConnected=, OnMessage=, OnClosed=}) are its user table
// (lua/user_table.h): they may refer to the session without keeping it alive.

void NewWeakTable(lua_State* L, const void* key, const char* mode) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushstring(L, mode);
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

// Clears the box after the delete, so a second run would delete a null pointer, which does
// nothing.
int ModuleGc(lua_State* L) {
  auto* m = static_cast<TdrModule**>(lua_touserdata(L, 1));
  delete *m;
  *m = nullptr;
  return 0;
}

const char* CallbackName(NetEvent::Kind kind) {
  switch (kind) {
    case NetEvent::Kind::Connected:
      return "OnConnected";
    case NetEvent::Kind::Message:
      return "OnMessage";
    case NetEvent::Kind::Closed:
      break;
  }
  return "OnClosed";
}

}  // namespace

void TdrModule::Prepare(lua_State* L) { NewWeakTable(L, &kSessionsKey, "v"); }

TdrModule& TdrModule::Of(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kModuleKey) == LUA_TUSERDATA) {
    auto* m = *static_cast<TdrModule**>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (m) return *m;
  }
  lua_pop(L, 1);
  // The box gets its null and its __gc before the module exists, so if a later step fails the
  // collector still finds either null or a module to delete. The registry entry then keeps it
  // alive until the state closes.
  auto** box = static_cast<TdrModule**>(lua_newuserdatauv(L, sizeof(TdrModule*), 0));
  *box = nullptr;
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, ModuleGc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  *box = new TdrModule(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kModuleKey);
  return **box;
}

TdrModule::TdrModule(lua_State* L) : L_(L), hub_(std::make_shared<Hub>()), self_(std::make_shared<TdrModule*>(this)) {}

TdrModule::~TdrModule() {
  *self_ = nullptr;
  engine::Engine* e = engine::Engine::Current();
  // A hook id means something only to the engine that issued it; with another engine current, the
  // same number could name someone else's hook.
  if (hookId_ && e && e->serial() == hookedEngine_) e->RemoveStageHook(hookId_);
  // Sessions still open belong to objects being collected with the state; they close with it.
  hub_->CloseAll("the scripts' state is closing");
}

Protocols& TdrModule::protocols() {
  if (!protocols_) protocols_ = std::make_unique<Protocols>();
  return *protocols_;
}

// Expects the session object on top of the stack and leaves it there.
void TdrModule::Adopt(lua_State* L, uint64_t id) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kSessionsKey);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, static_cast<lua_Integer>(id));
  lua_pop(L, 1);
}

void TdrModule::HookFrames() {
  engine::Engine* e = engine::Engine::Current();
  // Can be called repeatedly: without an engine it does nothing, with the engine already hooked it
  // returns, and a new serial gets a new hook.
  if (!e || e->serial() == hookedEngine_) return;
  hookedEngine_ = e->serial();
  // The hook holds only a weak reference, so it may outlive the module: then the lock fails or the
  // pointer is null, and nothing is pumped.
  hookId_ = e->AddStageHook(engine::Stage::Update, [weak = std::weak_ptr<TdrModule*>(self_)] {
    if (auto self = weak.lock(); self && *self) (*self)->Pump((*self)->frameBudget);
  });
}

size_t TdrModule::Pump(double budgetSeconds) {
  return hub_->Pump(budgetSeconds, [this](NetEvent& e) { Deliver(static_cast<int>(e.kind), e.session, e.data); });
}

void TdrModule::Deliver(int kind, uint64_t session, const std::string& data) {
  lua_State* L = L_;
  const int top = lua_gettop(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kSessionsKey);
  if (lua_rawgeti(L, -1, static_cast<lua_Integer>(session)) != LUA_TUSERDATA) {
    lua_settop(L, top);  // its object is gone (collected); it is closing
    return;
  }
  // The table is weak, so this stack slot is what keeps the session object alive while its
  // callback runs.
  const int object = lua_gettop(L);
  lua::PushUserTable(L, object, false);
  auto k = static_cast<NetEvent::Kind>(kind);
  if (lua_type(L, -1) != LUA_TTABLE || lua_getfield(L, -1, CallbackName(k)) != LUA_TFUNCTION) {
    lua_settop(L, top);
    return;
  }
  lua_pushvalue(L, object);
  int nargs = 1;
  // Connected calls back with the session alone; Message adds the bytes and Closed adds the
  // reason.
  if (k != NetEvent::Kind::Connected) {
    lua_pushlstring(L, data.data(), data.size());
    nargs = 2;
  }
  lua::State::From(L)->PCall(nargs, 0);  // an error is logged with its traceback; the frame goes on
  lua_settop(L, top);
}

int GetSessionCallback(lua_State* L) {
  lua::PushUserTable(L, 1, false);
  if (lua_type(L, -1) != LUA_TTABLE) return 1;
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  return 1;
}

// The type is checked before the user table is requested, so a bad value changes nothing. Passing
// nil removes the callback, while leaving the argument out is an error.
int SetSessionCallback(lua_State* L) {
  int t = lua_type(L, 3);
  if (t != LUA_TFUNCTION && t != LUA_TNIL)
    return luaL_error(L, "TdrSession.%s: function or nil expected, got %s", lua_tostring(L, 2), luaL_typename(L, 3));
  lua::PushUserTable(L, 1, true);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, -3);
  return 0;
}

}  // namespace net
