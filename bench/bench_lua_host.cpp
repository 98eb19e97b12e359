// The Lua host's start with the demo's script bundles: InitStart until Main() has returned
// (open and unscramble the bundles, write them beside themselves, run Main.lua, call Main).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "pack/pack_scripts.h"

namespace {

namespace fs = std::filesystem;

void BM_InitStartDemo(benchmark::State& st) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Off);
  Tessel::AppConst::LoadSettings();
  fs::path data = fs::temp_directory_path() / ("cove-bench-lua-" + std::to_string(::getpid()));
  pack::PackScriptsReport report;
  std::string error;
  if (!pack::PackScripts(fs::path(COVE_SOURCE_DIR) / "content/demo/lua", data, Tessel::AppConst::password, report,
                         error)) {
    st.SkipWithError(error.c_str());
    return;
  }
  engine::EngineOptions o;
  o.platform.dataDirectory = data.string();
  engine::Engine engine(o);
  engine.scene().Create("GameManager");
  for (auto _ : st) {
    st.PauseTiming();
    Tessel::AppFacade::Shutdown();
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    Tessel::LuaManager* host = Tessel::LuaManager::Instance();
    st.ResumeTiming();
    host->InitStart();
    benchmark::DoNotOptimize(host->state());
    st.PauseTiming();
    engine.DestroyImmediate(host);
    st.ResumeTiming();
  }
  Tessel::AppFacade::Shutdown();
  fs::remove_all(data);
}

// The same with the state's creation (libraries and every bound class) included.
void BM_CreateHostAndInitStartDemo(benchmark::State& st) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Off);
  Tessel::AppConst::LoadSettings();
  fs::path data = fs::temp_directory_path() / ("cove-bench-lua2-" + std::to_string(::getpid()));
  pack::PackScriptsReport report;
  std::string error;
  if (!pack::PackScripts(fs::path(COVE_SOURCE_DIR) / "content/demo/lua", data, Tessel::AppConst::password, report,
                         error)) {
    st.SkipWithError(error.c_str());
    return;
  }
  engine::EngineOptions o;
  o.platform.dataDirectory = data.string();
  engine::Engine engine(o);
  engine.scene().Create("GameManager");
  for (auto _ : st) {
    Tessel::AppFacade::Shutdown();
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    Tessel::LuaManager* host = Tessel::LuaManager::Instance();
    host->InitStart();
    st.PauseTiming();
    engine.DestroyImmediate(host);
    st.ResumeTiming();
  }
  Tessel::AppFacade::Shutdown();
  fs::remove_all(data);
}

}  // namespace

BENCHMARK(BM_InitStartDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateHostAndInitStartDemo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
