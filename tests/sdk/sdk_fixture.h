#pragma once
// A fresh engine with a chosen platform, a temporary data directory, a simulator in place of
// the phone's SDK, and a record of the Lua calls the bridge makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "framework/kv_util_channel.h"
#include "sdk/qel_sdk_imp.h"
#include "sdk/sdk_lua_call.h"
#include "sdk/sdk_simulator.h"
#include "support/test_dirs.h"

struct LuaCallRecord {
  std::string module, func;
  std::vector<lua::Value> args;
  std::string Name() const { return module + "." + func; }
};

class SdkFixture : public ::testing::Test {
 protected:
  void Start(const std::string& platform, qelsdk::SdkSimulatorConfig config = {}) {
    engine::EngineOptions o;
    o.platform.name = platform;
    o.platform.dataDirectory = dir.str() + "/data/";
    o.platform.persistentDataPath = dir.str() + "/persistent";
    o.platform.screenWidth = 64;
    o.platform.screenHeight = 48;
    eng.reset();
    engine::MainThread::Clear();
    eng = std::make_unique<engine::Engine>(o);
    sim = qelsdk::DesktopSdkSimulator::Install(std::move(config));
    qelsdk::QelSdkImp::ResetInstance();
    KvUtil::ResetChannelState();
    qelsdk::SetLuaCallSink([this](const std::string& m, const std::string& f, const qelsdk::LuaArgs& a) {
      lua.push_back({m, f, a});
    });
  }
  void TearDown() override {
    qelsdk::SetLuaCallSink({});
    qelsdk::QelSdkImp::ResetInstance();
    KvUtil::ResetChannelState();
    eng.reset();
    qelsdk::SdkHost::Install(nullptr);
    qelsdk::DesktopSdkSimulator::Install();
  }
  std::vector<std::string> LuaNames() const {
    std::vector<std::string> out;
    for (auto& c : lua) out.push_back(c.Name());
    return out;
  }
  // Sends a callback the way the SDK does and runs the frame that delivers it.
  void Deliver(const std::string& method, const std::string& message) {
    sim->Send(method, message);
    eng->Step(0.016f);
  }

  testing_support::TempDir dir;
  std::unique_ptr<engine::Engine> eng;
  std::shared_ptr<qelsdk::DesktopSdkSimulator> sim;
  std::vector<LuaCallRecord> lua;
};
