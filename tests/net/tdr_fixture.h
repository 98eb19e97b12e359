#pragma once
// The scripts' side of the tests: a Lua state bound as the shell binds it, in an engine whose
// frames deliver the sessions' callbacks. Waiting is on conditions (the network thread's
// hand-over, a Lua expression), bounded by a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "lua/state.h"
#include "net/hub.h"
#include "net/tdr_module.h"
#include "shell/shell.h"
#include "support/test_dirs.h"

namespace net_test {

inline engine::EngineOptions WithData(const std::string& dir) {
  engine::EngineOptions o;
  o.platform.dataDirectory = dir;
  return o;
}

class TdrFixture : public ::testing::Test {
 protected:
  TdrFixture() { shell::BindAll(lua); }

  void Run(const std::string& code) { ASSERT_TRUE(lua.DoString(code, "=test")) << code; }

  std::string Eval(const std::string& expr) {
    lua_State* L = lua.L();
    if (luaL_loadstring(L, ("return tostring(" + expr + ")").c_str()) != LUA_OK || !lua.PCall(0, 1)) {
      lua_settop(L, 0);
      return "<error>";
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string v = s ? std::string(s, n) : "";
    lua_pop(L, 1);
    return v;
  }

  // `code` (Lua statements) fails in the scripts, with a message that holds `error`.
  void ExpectError(const std::string& code, const std::string& error) {
    SCOPED_TRACE(code);
    Run("ok, err = pcall(function() " + code + " end)");
    EXPECT_EQ(Eval("ok"), "false");
    std::string err = Eval("err");
    EXPECT_NE(err.find(error), std::string::npos) << err;
  }

  // Runs frames until `expr` is true in the scripts (or `seconds` pass); between frames it
  // waits for the network thread to hand something over.
  bool StepUntil(const std::string& expr, double seconds = 10) {
    return StepUntilFn([&] { return Eval(expr) == "true"; }, seconds);
  }
  bool StepUntilFn(const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      engine.Step(1.0f / 60);
      if (done()) return true;
      net::TdrModule::Of(lua.L()).hub()->Wait(0.02);
    }
    return false;
  }

  testing_support::TempDir data;
  engine::Engine engine{WithData(data.str())};
  lua::State lua;  // after the engine: it goes first
};

}  // namespace net_test
