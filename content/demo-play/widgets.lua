-- Shows the main panel's widgets: logs in at once (no touches), lets the entrances, the tip
-- and the list run for two seconds, and writes one frame:
--   cove run --package build/demo/v1000/package --data DIR --screen 1080x2340 --show-fps \
--            --script content/demo-play/widgets.lua --script-arg OUTDIR
local out = ... or "."

local function wait(frames) coroutine.yield(frames or 1) end

for _ = 1, 240 do
  if LoginPanel.panel then break end
  wait(1)
end
assert(LoginPanel.panel, "the login panel did not come")
LoginPanel.name = "玩家一号"
LoginPanel.OnLogin(nil)
wait(120)
local path = out .. "/widgets.png"
Engine.Screenshot(path)
print("demo-play: widgets -> " .. path)
