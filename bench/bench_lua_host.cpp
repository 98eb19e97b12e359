// The Lua host's start with the demo's script bundles: InitStart until Main() has returned
// (open and unscramble the bundles, write them beside themselves, run Main.lua, call Main).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "pack/pack_scripts.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

// The demo's scripts packed into a temporary data directory, and an engine on it.
struct DemoHost {
  fs::path data;
  std::unique_ptr<engine::Engine> engine;
  std::string error;

  explicit DemoHost(const char* tag) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    Tessel::AppConst::LoadSettings();
    data = fs::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
    pack::PackScriptsReport report;
    if (!pack::PackScripts(fs::path(COVE_SOURCE_DIR) / "content/demo/lua", data, Tessel::AppConst::password, report,
                           error))
      return;
    engine::EngineOptions o;
    o.platform.dataDirectory = data.string();
    engine = std::make_unique<engine::Engine>(o);
    engine->scene().Create("GameManager");
  }
  ~DemoHost() {
    Tessel::AppFacade::Shutdown();
    engine.reset();
    fs::remove_all(data);
  }
  Tessel::LuaManager* NewHost() {
    shell::Install();
    Tessel::AppFacade::Shutdown();
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    return Tessel::LuaManager::Instance();
  }
};

void BM_InitStartDemo(benchmark::State& st) {
  DemoHost demo("cove-bench-lua-");
  if (!demo.engine) return st.SkipWithError(demo.error.c_str());
  for (auto _ : st) {
    st.PauseTiming();
    Tessel::LuaManager* host = demo.NewHost();
    st.ResumeTiming();
    host->InitStart();
    benchmark::DoNotOptimize(host->state());
    st.PauseTiming();
    demo.engine->DestroyImmediate(host);
    st.ResumeTiming();
  }
}

// The same with the state's creation (libraries and every bound class) included.
void BM_CreateHostAndInitStartDemo(benchmark::State& st) {
  DemoHost demo("cove-bench-lua2-");
  if (!demo.engine) return st.SkipWithError(demo.error.c_str());
  for (auto _ : st) {
    Tessel::LuaManager* host = demo.NewHost();
    host->InitStart();
    st.PauseTiming();
    demo.engine->DestroyImmediate(host);
    st.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_InitStartDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateHostAndInitStartDemo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
