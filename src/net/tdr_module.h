#pragma once
// The native module "tdr" of one Lua state: its sessions (a Hub), and the delivery of their
// events to the scripts' callbacks once per frame, within a time budget, in arrival order.
//
// The scripts' session objects are found again through a table with weak values (id ->
// object), and their callbacks live in a table with weak keys (object -> callbacks). Neither
// keeps an object alive: a session whose object the scripts dropped (even one its own
// callbacks refer to) is collected, and closes.
#include "lua/compat.h"

#include <cstdint>
#include <memory>

namespace net {

class Hub;
class Protocols;

class TdrModule {
 public:
  // The module of the state, made on first use.
  static TdrModule& Of(lua_State* L);
  // Binds the tables the module keeps in the registry (at bind time, before any session).
  static void Prepare(lua_State* L);

  ~TdrModule();

  const std::shared_ptr<Hub>& hub() const { return hub_; }
  Protocols& protocols();
  // Registers the session object on top of the stack as session `id` (left in place).
  void Adopt(lua_State* L, uint64_t id);
  // Calls the callbacks of what arrived, within the budget. The frame does this itself once
  // a session was started in a state with an engine; tdr.Poll does it on demand.
  size_t Pump(double budgetSeconds);
  // Makes sure the current engine delivers once per frame.
  void HookFrames();

  double frameBudget = 0.004;  // seconds of callbacks per frame

 private:
  explicit TdrModule(lua_State* L);
  void Deliver(int kind, uint64_t session, const std::string& data);

  lua_State* L_;
  std::shared_ptr<Hub> hub_;
  std::unique_ptr<Protocols> protocols_;  // made on first use
  std::shared_ptr<TdrModule*> self_;      // the frame hook's way back; gone with the module
  uint64_t hookedEngine_ = 0;
  int hookId_ = 0;
};

// The callbacks the scripts may set on a session: OnConnected(s), OnMessage(s, bytes), OnClosed(s, reason).
int GetSessionCallback(lua_State* L);  // (self, key)
int SetSessionCallback(lua_State* L);  // (self, key, value)

}  // namespace net
