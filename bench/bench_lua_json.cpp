// The scripts' JSON module against the lua-cjson module game scripts knew, side by side in one
// run: decoding and encoding a typical game-server message (a login answer with a role, its
// bag of 40 items and a server list) from Lua, 100 times per iteration, on this build's
// runtime (./cove bench --lua 5.4 bench_lua_json for the other; each links Debian's lua-cjson
// of its own runtime). The ratio is of medians of five.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/anchor_ratios.h"
#include "lua/compat.h"
#include "lua/json_module.h"

#ifdef COVE_HAVE_LUA_CJSON
extern "C" int luaopen_cjson(lua_State* L);
#endif

namespace {

constexpr const char* kMessage = R"lua(
  local bag = {}
  for i = 1, 40 do
    bag[i] = {uid = 123456789000 + i, id = 20000 + i, count = i % 7 + 1, bind = i % 2 == 0, name = "item_" .. i}
  end
  local servers = {}
  for i = 1, 30 do servers[i] = {id = i, name = "服务器" .. i, state = i % 3, host = "10.0.0." .. i, port = 9000 + i} end
  message = json.encode({code = 0, msg = "ok", time = 1735689600123,
                         role = {id = 900000000001, name = "玩家一号", level = 57, exp = 1234567, gold = 98765432,
                                 pos = {x = 12.5, y = -3.25}, bag = bag},
                         servers = servers})
)lua";

constexpr const char* kLoop = R"lua(
  local decode, encode, text = json.decode, json.encode, message
  for _ = 1, 100 do encode(decode(text)) end
)lua";

void RunModule(benchmark::State& st, lua_CFunction open) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  open(L);
  lua_setglobal(L, "json");
  if (luaL_dostring(L, kMessage) != 0 || luaL_loadstring(L, kLoop) != 0) {
    st.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "message");
  st.counters["message bytes"] = static_cast<double>(lua_rawlen(L, -1));
  lua_pop(L, 1);
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      st.SkipWithError(lua_tostring(L, -1));
      break;
    }
  }
  st.SetItemsProcessed(st.iterations() * 100);
  lua_close(L);
}

void BM_Json_DecodeEncode_Ours(benchmark::State& st) { RunModule(st, lua::OpenJson); }
BENCHMARK(BM_Json_DecodeEncode_Ours)->Unit(benchmark::kMicrosecond);

#ifdef COVE_HAVE_LUA_CJSON
void BM_Json_DecodeEncode_LuaCjson(benchmark::State& st) { RunModule(st, luaopen_cjson); }
BENCHMARK(BM_Json_DecodeEncode_LuaCjson)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  std::printf("runtime: %s\n", lua::kRuntimeName);
  return bench_support::RunWithRatios(
      argc, argv, {{"BM_Json_DecodeEncode_Ours", "BM_Json_DecodeEncode_LuaCjson", "measured beside it"}});
}
