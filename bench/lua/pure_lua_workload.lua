-- A pure-Lua workload of the kind a game's logic runs, with no bound call in it: method calls
-- on objects of a small class hierarchy (metatables), tables (fill, sort, count, remove),
-- strings (format, concat, match, replace) and closures (map, filter, reduce). Written for
-- both runtimes (Lua 5.1 syntax); prints a checksum that is the same on both.
--   cove exec bench/lua/pure_lua_workload.lua [SCALE]
local scale = tonumber(arg and arg[1]) or 1

local Entity = {}
Entity.__index = Entity
function Entity.new(id, x, y)
  return setmetatable({id = id, x = x, y = y, hp = 100}, Entity)
end
function Entity:move(dx, dy)
  self.x = self.x + dx
  self.y = self.y + dy
end
function Entity:damage(n)
  self.hp = self.hp - n
  if self.hp < 0 then self.hp = 0 end
end
function Entity:alive() return self.hp > 0 end

local Hero = setmetatable({}, {__index = Entity})
Hero.__index = Hero
function Hero.new(id, x, y)
  local h = Entity.new(id, x, y)
  h.level = 1
  return setmetatable(h, Hero)
end
function Hero:gain(xp) self.level = self.level + math.floor(xp / 100) end

local function methods(rounds)
  local list = {}
  for i = 1, 200 do list[i] = (i % 3 == 0) and Hero.new(i, i, -i) or Entity.new(i, i, i) end
  local alive = 0
  for r = 1, rounds do
    for i = 1, #list do
      local e = list[i]
      e:move(1, -1)
      e:damage(r % 7)
      if e.gain then e:gain(r) end
      if e:alive() then alive = alive + 1 end
      if e.hp == 0 then e.hp = 100 end
    end
  end
  return alive
end

local function tables(rounds)
  local sum = 0
  for r = 1, rounds do
    local t = {}
    for i = 1, 500 do t[i] = (i * 7919 + r) % 1000 end
    table.sort(t)
    local counts = {}
    for i = 1, #t do
      local key = "k" .. (t[i] % 50)
      counts[key] = (counts[key] or 0) + 1
    end
    for _, v in pairs(counts) do sum = sum + v end
    for i = #t, 1, -3 do table.remove(t, i) end
    sum = sum + #t
  end
  return sum
end

local function strings(rounds)
  local total = 0
  for r = 1, rounds do
    local parts = {}
    for i = 1, 100 do parts[#parts + 1] = string.format("%s_%d:%d", "item", i, (i * r) % 97) end
    local s = table.concat(parts, ",")
    local n = 0
    for _, a, b in s:gmatch("(%a+)_(%d+):(%d+)") do n = n + tonumber(a) + tonumber(b) end
    s = s:gsub("item", "it"):upper()
    total = total + n + #s + (s:find("IT_50", 1, true) or 0)
  end
  return total
end

local function closures(rounds)
  local function map(t, f)
    local out = {}
    for i = 1, #t do out[i] = f(t[i]) end
    return out
  end
  local function filter(t, f)
    local out = {}
    for i = 1, #t do
      if f(t[i]) then out[#out + 1] = t[i] end
    end
    return out
  end
  local function reduce(t, f, acc)
    for i = 1, #t do acc = f(acc, t[i]) end
    return acc
  end
  local data = {}
  for i = 1, 300 do data[i] = i end
  local total = 0
  for r = 1, rounds do
    local k = r % 10
    local calls = 0
    local m = map(data, function(v)
      calls = calls + 1
      return v + k
    end)
    local f = filter(m, function(v) return v % 3 == 0 end)
    total = total + reduce(f, function(a, v) return a + v end, 0) + calls
  end
  return total
end

local a = methods(math.floor(18000 * scale))
local b = tables(math.floor(1500 * scale))
local c = strings(math.floor(7500 * scale))
local d = closures(math.floor(12000 * scale))
print(string.format("pure-Lua workload: %d %d %d %d", a, b, c, d))
