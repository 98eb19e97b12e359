// Arbitrary text as the message of every SDK callback: a callback may do nothing or fail
// (logged by the delivery), but must never crash, hang or write outside the data directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/qel_sdk_imp.h"
#include "sdk/qel_sdk_listener.h"
#include "sdk/sdk_lua_call.h"
#include "sdk/sdk_messages.h"
#include "support/scratch_dir.h"

namespace {

engine::Engine& Harness() {
  static std::unique_ptr<engine::Engine> e = [] {
    const std::string& root = testing_support::ProcessScratchDir("fuzz-sdk");
    engine::EngineOptions o;
    o.platform.name = "android";
    o.platform.dataDirectory = root + "/data/";
    o.platform.persistentDataPath = root + "/persistent";
    o.platform.screenWidth = 8;
    o.platform.screenHeight = 8;
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    auto eng = std::make_unique<engine::Engine>(o);
    qelsdk::SetLuaCallSink([](const std::string&, const std::string&, const qelsdk::LuaArgs&) {});
    qelsdk::QelSdkImp::Instance().Init();
    return eng;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Engine& e = Harness();
  const std::string msg(reinterpret_cast<const char*>(data), size);
  size_t count = 0;
  const std::string_view* names = qelsdk::QelSdkListener::CallbackNames(count);
  for (size_t i = 0; i < count; ++i) qelsdk::DeliverSdkMessage("QelSDKListener", std::string(names[i]), msg);
  e.Step(0.016f);  // lets capture routines finish
  return 0;
}
