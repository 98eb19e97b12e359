#include "sdk/sdk_lua_call.h"

namespace qelsdk {

namespace {
LuaCallSink& Sink() {
  static LuaCallSink sink;
  return sink;
}
}  // namespace

void SetLuaCallSink(LuaCallSink sink) { Sink() = std::move(sink); }

void CallLua(const std::string& module, const std::string& func, const LuaArgs& args) {
  if (Sink()) {
    Sink()(module, func, args);
    return;
  }
  // TODO(host): Tessel::Util::CallMethod(module, func, args) once the Lua host is in.
  (void)module;
  (void)func;
  (void)args;
}

}  // namespace qelsdk
