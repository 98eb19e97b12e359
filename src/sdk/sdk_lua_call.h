#pragma once
// The SDK bridge's calls into the scripts: a Lua function named by module and function,
// through the Lua host. A missing host or function is no error: nothing happens.
#include <functional>
#include <string>
#include <vector>

#include "lua/value.h"

namespace qelsdk {

using LuaArgs = std::vector<lua::Value>;

void CallLua(const std::string& module, const std::string& func, const LuaArgs& args = {});

// Tests (and the fuzz target) may watch the calls instead of running scripts; an empty
// function restores the route through the Lua host.
using LuaCallSink = std::function<void(const std::string& module, const std::string& func, const LuaArgs& args)>;
void SetLuaCallSink(LuaCallSink sink);

}  // namespace qelsdk
