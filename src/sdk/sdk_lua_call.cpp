#include "sdk/sdk_lua_call.h"

#include "framework/util.h"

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
  // Results are not used: every SDK callback is a notice to the scripts.
  (void)Tessel::Util::CallMethod(module, func, args);
}

}  // namespace qelsdk
