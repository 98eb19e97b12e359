/*
 * Gives a Lua state the globals that 5.1 scripts expect by running one embedded Lua chunk, with a
 * temporary global flag telling it whether the runtime is newer than 5.1. The chunk publishes bit
 * and lpeg in either case, then returns early on a 5.1 runtime, so the built-in functions there
 * stay as they are. On a newer one, setfenv and module share setfenvOf, and target finds the
 * function by stack level, so the call depth between them must not change: setfenv(1, env) asks
 * debug.getinfo for level 4, past target, setfenvOf and setfenv.
 */
#include "lua/lua51_habits.h"

#include <cstring>

namespace lua {

namespace {

// Written in Lua: the environment functions are upvalue surgery through the debug library,
// which the chunk keeps in locals so a script that changes `debug` changes nothing here.
// No function below ends in a tail call where levels count (a tail call drops a level).
constexpr const char* kHabits = R"lua(
local debug, type, error, select, pairs, tostring, getmetatable, setmetatable =
      debug, type, error, select, pairs, tostring, getmetatable, setmetatable
local G, package, table, math, load = _G, package, table, math, load

bit = package.loaded.bit
lpeg = package.loaded.lpeg
if not NEWER_RUNTIME then return end

unpack = table.unpack
function loadstring(s, chunkname) return load(s, chunkname) end
function table.getn(t) return #t end
function table.maxn(t)
  local max = 0
  for k in pairs(t) do
    if type(k) == "number" and k > max then max = k end
  end
  return max
end
function math.pow(x, y) return x ^ y end
math.atan2 = math.atan2 or function(y, x) return math.atan(y, x) end
math.log10 = math.log10 or function(x) return math.log(x, 10) end

-- The upvalue through which a function reads its globals, or nil (it reads none).
local function envSlot(f)
  local i = 1
  while true do
    local name = debug.getupvalue(f, i)
    if name == "_ENV" then return i end
    if name == nil then return nil end
    i = i + 1
  end
end

-- The function a 5.1 environment call names: a function, or a level (1 is the caller of the
-- environment function; 0 the whole program, which has no environment to change here).
-- `skip` is how many calls lie between this one and that caller, target itself included.
local function target(f, fname, skip)
  if f == nil then f = 1 end
  if type(f) == "function" then return f end
  if type(f) ~= "number" or f < 0 then
    error("bad argument #1 to '" .. fname .. "' (function or level expected)", skip + 1)
  end
  if f == 0 then return nil end
  local info = debug.getinfo(f + skip, "f")
  if not info then error("bad argument #1 to '" .. fname .. "' (invalid level)", skip + 1) end
  return info.func
end

-- Called by setfenv and module only: the level's caller is three calls up from target.
local function setfenvOf(f, env)
  local fn = target(f, "setfenv", 3)
  if fn == nil then error("'setfenv' cannot change the whole program's environment on this runtime", 3) end
  local slot = envSlot(fn)
  -- Its own upvalue, so the functions that shared the old one keep theirs.
  if slot then debug.upvaluejoin(fn, slot, function() return env end, 1) end
  return fn
end
function setfenv(f, env)
  local fn = setfenvOf(f, env)
  return fn
end

function getfenv(f)
  local fn = target(f, "getfenv", 2)
  if fn == nil then return G end
  local slot = envSlot(fn)
  if not slot then return G end
  local _, env = debug.getupvalue(fn, slot)
  return env
end

function package.seeall(m)
  local mt = getmetatable(m)
  if not mt then
    mt = {}
    setmetatable(m, mt)
  end
  mt.__index = G
end

-- The module's table by its dotted name in the globals, made where missing.
local function moduleTable(name)
  local t = G
  for part in name:gmatch("[^%.]+") do
    local next = t[part]
    if next == nil then
      next = {}
      t[part] = next
    elseif type(next) ~= "table" then
      error("name conflict for module '" .. name .. "'", 3)
    end
    t = next
  end
  return t
end

function module(name, ...)
  if type(name) ~= "string" then
    error("bad argument #1 to 'module' (string expected, got " .. type(name) .. ")", 2)
  end
  local m = package.loaded[name]
  if type(m) ~= "table" then
    m = moduleTable(name)
    package.loaded[name] = m
  end
  if m._NAME == nil then
    m._M = m
    m._NAME = name
    m._PACKAGE = name:match("^(.*%.)[^%.]*$") or ""
  end
  setfenvOf(1, m)  -- the chunk that called module
  for i = 1, select("#", ...) do
    local option = select(i, ...)
    option(m)
  end
end
)lua";

void SetGlobalFlag(lua_State* L, const char* name, bool on) {
  lua_pushboolean(L, on);
  lua_setglobal(L, name);
}

}  // namespace

// The version test is fixed at compile time by the Lua headers: 501 gives false, 504 gives true.
// bit and lpeg are read from package.loaded once, while the chunk runs, so a module registered
// later does not become a global through this call.
void OpenLua51Habits(lua_State* L) {
  // The chunk reads the flag as a global and clears it, so scripts never see it.
  SetGlobalFlag(L, "NEWER_RUNTIME", LUA_VERSION_NUM > 501);
  // A failed load skips the pcall, and either failure leaves its message on top of the stack,
  // which is what lua_error raises. On success the pcall consumes the chunk and asks for no
  // results, so nothing is left behind.
  if (luaL_loadbuffer(L, kHabits, std::strlen(kHabits), "=lua51 habits") != 0 || lua_pcall(L, 0, 0, 0) != 0)
    lua_error(L);  // a fault in the chunk above: the state cannot be made as promised
  // Nil rather than false, because assigning nil removes the key, while false would still show up
  // when a script walks _G. The chunk tests the flag only while it runs, so its functions do not
  // need it afterwards.
  lua_pushnil(L);
  lua_setglobal(L, "NEWER_RUNTIME");
}

}  // namespace lua
