// Bound calls against hand-written lua_CFunctions doing the same work (the same checks of
// self and of the arguments), in the same run, on the runtime of this build (./cove bench
// --lua 5.4 bench_lua_binding for the other): a class-wide function, a method of an engine
// object (a class with properties), a method of a plain class, and a property read. Each
// benchmark runs a Lua loop of kCalls calls; "ns/call" is the time per call (including the
// loop's own cost, the same on both sides); the ratios are of medians of five.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/anchor_ratios.h"
#include "engine/core/object.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"

namespace {

constexpr int kCalls = 1000;

struct Mover : engine::Object {
  COVE_TYPE_NAME(Mover)
  int hits = 0;
  int Tick(int by) { return hits += by; }
};

// A plain class with methods only: its instances look methods up in a table, as raw
// userdata with an __index table do.
struct Counter {
  int hits = 0;
  int Tick(int by) { return hits += by; }
};

double Add(double a, double b) { return a + b; }

int RawAdd(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
  return 1;
}

// The raw form of an engine object in Lua: a userdata holding the weak handle.
struct RawBox {
  engine::Ref<Mover> ref;
};

Mover* RawSelf(lua_State* L, const char* meta = "RawMover") {
  auto* b = static_cast<RawBox*>(luaL_checkudata(L, 1, meta));
  Mover* m = b->ref.Get();
  if (!m) luaL_error(L, "destroyed");
  return m;
}

int RawTick(lua_State* L) {
  Mover* m = RawSelf(L);
  lua_pushinteger(L, m->Tick(static_cast<int>(luaL_checkinteger(L, 2))));
  return 1;
}

int RawIndex(lua_State* L) {
  Mover* m = RawSelf(L, "RawMoverProps");
  const char* k = luaL_checkstring(L, 2);
  if (k[0] == 'h' && std::string_view(k) == "hits") {
    lua_pushinteger(L, m->hits);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

int RawGc(lua_State* L) {
  static_cast<RawBox*>(lua_touserdata(L, 1))->~RawBox();
  return 0;
}

// The raw form of a plain class: a userdata holding the struct itself.
int RawCounterTick(lua_State* L) {
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, "RawCounter"));
  lua_pushinteger(L, c->Tick(static_cast<int>(luaL_checkinteger(L, 2))));
  return 1;
}

struct Fixture {
  lua::State state;
  Mover mover;
  Counter counter;
  Fixture() {
    shell::BindAll(state);
    lua_State* L = state.L();
    lua::StaticClass(state, "Bench").Static<&Add>("Add");
    lua::Class<Mover>(state, "Mover")
        .Base<engine::Object>("Object")
        .Method<&Mover::Tick>("Tick")
        .Field<&Mover::hits>("hits");
    lua::Class<Counter>(state, "Counter").Method<&Counter::Tick>("Tick");
    lua::Push(L, &mover);
    lua_setglobal(L, "mover");
    lua::Push(L, &counter);
    lua_setglobal(L, "counter");

    lua_newtable(L);
    lua_pushcfunction(L, RawAdd);
    lua_setfield(L, -2, "Add");
    lua_setglobal(L, "Raw");

    // Raw method object: __index is a table of methods.
    luaL_newmetatable(L, "RawMover");
    lua_pushcfunction(L, RawGc);
    lua_setfield(L, -2, "__gc");
    lua_newtable(L);
    lua_pushcfunction(L, RawTick);
    lua_setfield(L, -2, "Tick");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    new (lua_newuserdatauv(L, sizeof(RawBox), 0)) RawBox{engine::Ref<Mover>(&mover)};
    luaL_setmetatable(L, "RawMover");
    lua_setglobal(L, "rawMover");

    luaL_newmetatable(L, "RawCounter");
    lua_newtable(L);
    lua_pushcfunction(L, RawCounterTick);
    lua_setfield(L, -2, "Tick");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    new (lua_newuserdatauv(L, sizeof(Counter), 0)) Counter;
    luaL_setmetatable(L, "RawCounter");
    lua_setglobal(L, "rawCounter");

    // Raw property object: __index is a C function.
    luaL_newmetatable(L, "RawMoverProps");
    lua_pushcfunction(L, RawGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, RawIndex);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    new (lua_newuserdatauv(L, sizeof(RawBox), 0)) RawBox{engine::Ref<Mover>(&mover)};
    luaL_setmetatable(L, "RawMoverProps");
    lua_setglobal(L, "rawProps");
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void RunLoop(benchmark::State& st, const char* body) {
  lua::State& s = F().state;
  std::string code = "local n = ... local x = 0 for i = 1, n do " + std::string(body) + " end return x";
  if (luaL_loadstring(s.L(), code.c_str()) != LUA_OK) {
    st.SkipWithError(lua_tostring(s.L(), -1));
    lua_pop(s.L(), 1);
    return;
  }
  int fn = luaL_ref(s.L(), LUA_REGISTRYINDEX);
  for (auto _ : st) {
    lua_rawgeti(s.L(), LUA_REGISTRYINDEX, fn);
    lua_pushinteger(s.L(), kCalls);
    if (!s.PCall(1, 1)) {
      st.SkipWithError("script failed");
      break;
    }
    lua_pop(s.L(), 1);
  }
  luaL_unref(s.L(), LUA_REGISTRYINDEX, fn);
  st.counters["ns/call"] = benchmark::Counter(static_cast<double>(st.iterations()) * kCalls,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StaticTwoNumbers_Bound(benchmark::State& st) { RunLoop(st, "x = Bench.Add(i, 2.5)"); }
void BM_StaticTwoNumbers_Raw(benchmark::State& st) { RunLoop(st, "x = Raw.Add(i, 2.5)"); }
void BM_ObjectMethod_Bound(benchmark::State& st) { RunLoop(st, "x = mover:Tick(1)"); }
void BM_ObjectMethod_Raw(benchmark::State& st) { RunLoop(st, "x = rawMover:Tick(1)"); }
void BM_PlainMethod_Bound(benchmark::State& st) { RunLoop(st, "x = counter:Tick(1)"); }
void BM_PlainMethod_Raw(benchmark::State& st) { RunLoop(st, "x = rawCounter:Tick(1)"); }
void BM_PropertyRead_Bound(benchmark::State& st) { RunLoop(st, "x = mover.hits"); }
void BM_PropertyRead_Raw(benchmark::State& st) { RunLoop(st, "x = rawProps.hits"); }

}  // namespace

BENCHMARK(BM_StaticTwoNumbers_Bound);
BENCHMARK(BM_StaticTwoNumbers_Raw);
BENCHMARK(BM_ObjectMethod_Bound);
BENCHMARK(BM_ObjectMethod_Raw);
BENCHMARK(BM_PlainMethod_Bound);
BENCHMARK(BM_PlainMethod_Raw);
BENCHMARK(BM_PropertyRead_Bound);
BENCHMARK(BM_PropertyRead_Raw);

int main(int argc, char** argv) {
  std::printf("runtime: %s\n", lua::kRuntimeName);
  return bench_support::RunWithRatios(argc, argv,
                                      {{"BM_StaticTwoNumbers_Bound", "BM_StaticTwoNumbers_Raw", "none set"},
                                       {"BM_ObjectMethod_Bound", "BM_ObjectMethod_Raw", "<= 1.1x"},
                                       {"BM_PlainMethod_Bound", "BM_PlainMethod_Raw", "<= 1.1x"},
                                       {"BM_PropertyRead_Bound", "BM_PropertyRead_Raw", "none set"}});
}
