// The scripts' JSON module over arbitrary text: decode (strict, then with NaN and Infinity
// allowed), and whatever decodes is written again and read back. Errors are fine; crashes,
// over-reads and a round trip that changes the text's meaning are not.
#include "lua/compat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "lua/json_module.h"

namespace {

lua_State* FuzzState() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    lua::OpenJson(s);
    lua_setglobal(s, "json");
    luaL_dostring(s, R"lua(
      local function same(a, b)
        if a ~= a and b ~= b then return true end  -- NaN
        if type(a) ~= "table" or type(b) ~= "table" then return a == b end  -- a whole float is written as an integer
        for k, v in pairs(a) do if not same(v, b[k]) then return false end end
        for k in pairs(b) do if a[k] == nil then return false end end
        return true
      end
      function roundtrip(text, invalid)
        json.decode_invalid_numbers(invalid)
        json.encode_invalid_numbers(invalid)
        local ok, value = pcall(json.decode, text)
        if not ok then return end
        -- Floats are written to 14 digits: compare from the first rewrite on.
        local once = json.decode(json.encode(value))
        local twice = json.decode(json.encode(once))
        assert(same(once, twice), "a written value reads back as itself: " .. json.encode(once))
      end
    )lua");
    return s;
  }();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = FuzzState();
  for (bool invalid : {false, true}) {
    lua_getglobal(L, "roundtrip");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    lua_pushboolean(L, invalid);
    if (lua_pcall(L, 2, 0, 0) != 0) {
      // Only the round trip's own check can fail here: the decode errors are caught above.
      std::fprintf(stderr, "round trip: %s\n", lua_tostring(L, -1));
      std::abort();
    }
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
