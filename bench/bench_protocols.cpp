// The protocols: a typical message of the demo (the server list of 30 servers a login brings,
// and one chat line) encoded from a Lua table and decoded to one through tdr, beside
// libprotobuf's own C++ calls on the same message with the classes protoc generates.
#include <benchmark/benchmark.h>

#include <string>

#include "demo.pb.h"
#include "engine/core/engine.h"
#include "lua/state.h"
#include "net/protocols.h"
#include "net/tdr_module.h"
#include "shell/shell.h"

namespace {

demo::Envelope ServerList() {
  demo::Envelope e;
  for (int i = 1; i <= 30; ++i) {
    demo::Server* s = e.mutable_server_list()->add_servers();
    s->set_id(i);
    s->set_name("服务器 " + std::to_string(i));
    s->set_status(i % 3 == 0 ? demo::BUSY : demo::IDLE);
  }
  return e;
}

demo::Envelope ChatLine() {
  demo::Envelope e;
  demo::ChatLine* c = e.mutable_chat_line();
  c->set_from("小明");
  c->set_text("谁来组队打 <a href=boss_dragon>火龙</a>？");
  c->set_time_ms(1767225600000);
  return e;
}

// A state with the demo's protocols and the message both as bytes (Bytes) and as a table (Table).
struct Scripts {
  engine::Engine engine;
  lua::State lua;
  explicit Scripts(const std::string& bytes) {
    shell::BindAll(lua);
    net::TdrModule& m = net::TdrModule::Of(lua.L());
    std::string error;
    if (!m.protocols().Load(COVE_DEMO_PROTOS_PB, error)) throw std::runtime_error(error);
    lua_pushlstring(lua.L(), bytes.data(), bytes.size());
    lua_setglobal(lua.L(), "Bytes");
    lua.DoString("Table = tdr.Decode('demo.Envelope', Bytes)");
  }
  // Calls tdr.<fn>('demo.Envelope', <global arg>) once.
  void Call(const char* fn, const char* arg) {
    lua_State* L = lua.L();
    lua_getglobal(L, "tdr");
    lua_getfield(L, -1, fn);
    lua_pushliteral(L, "demo.Envelope");
    lua_getglobal(L, arg);
    lua_call(L, 2, 1);
    benchmark::DoNotOptimize(lua_topointer(L, -1));
    lua_pop(L, 2);
  }
};

demo::Envelope Typical(benchmark::State& state) { return state.range(0) == 0 ? ServerList() : ChatLine(); }

void BM_LibprotobufEncode(benchmark::State& state) {
  demo::Envelope e = Typical(state);
  std::string out;
  for (auto _ : state) {
    out.clear();
    e.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_LibprotobufDecode(benchmark::State& state) {
  std::string bytes = Typical(state).SerializeAsString();
  demo::Envelope e;
  for (auto _ : state) {
    e.ParseFromString(bytes);
    benchmark::DoNotOptimize(&e);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_TdrEncode(benchmark::State& state) {
  std::string bytes = Typical(state).SerializeAsString();
  Scripts s(bytes);
  for (auto _ : state) s.Call("Encode", "Table");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_TdrDecode(benchmark::State& state) {
  std::string bytes = Typical(state).SerializeAsString();
  Scripts s(bytes);
  for (auto _ : state) s.Call("Decode", "Bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// 0: the server list of 30 servers; 1: a chat line.
BENCHMARK(BM_LibprotobufEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_TdrEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_LibprotobufDecode)->Arg(0)->Arg(1);
BENCHMARK(BM_TdrDecode)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
