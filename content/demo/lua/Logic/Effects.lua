-- A pooled effect over the main panel: bursts of stars taken from the object pool of the
-- "fx_burst" bundle (made on the first request) and given back by their own timed return
-- (delayDestroy, 0.8 s), so after the first two every burst is a reused copy.
-- `cove dev` runs a changed module again in the running game: the table, and the state it
-- holds, stay; the functions are defined anew.
Effects = Effects or { wait = 0, shown = 0, returned = false }
Effects.every = 0.5  -- seconds between bursts

-- Beside the titles, the character and the button: clear of the world channel and the match view.
local spots = { { -340, 190 }, { 320, 560 }, { -340, 30 }, { 200, 80 } }

function Effects.Start(parent)
  Effects.parent = parent
  Effects.pools = LuaHelper.GetPoolManager()
end

function Effects.Update(dt)
  if not Effects.parent or not Effects.pools or Effects.parent:IsNull() then return end
  Effects.NoteReturn()
  Effects.wait = Effects.wait - dt
  if Effects.wait > 0 then return end
  Effects.wait = Effects.every
  Effects.Burst()
end

function Effects.Burst()
  Effects.pools:LuaGetPool("fx_burst", "Burst", 2, 8, function(burst)
    Effects.shown = Effects.shown + 1
    local spot = spots[(Effects.shown - 1) % #spots + 1]
    burst.transform:SetParent(Effects.parent.transform, false)
    burst.transform.anchoredPosition = Vector2.New(spot[1], spot[2])
    -- Named each time: the return forgets the pool once it has put the copy back.
    burst:GetComponent("delayDestroy").cachName = "fx_burst"
    if Effects.shown == 1 then print("Game: pooled effect shown (fx_burst, back to its pool by delayDestroy)") end
    Effects.free = Effects.FreeCount()
  end)
end

function Effects.FreeCount()
  local pool = Effects.pools:GetPool("fx_burst")
  return pool and #pool.availableObjStack or 0
end

function Effects.NoteReturn()
  if Effects.returned then return end
  local free = Effects.FreeCount()
  if Effects.free and free > Effects.free then
    Effects.returned = true
    print("Game: pooled effect returned to its pool after " .. Effects.shown .. " burst(s), " .. free .. " free")
  end
  Effects.free = free
end

return Effects
