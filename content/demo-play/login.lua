-- Plays the demo's login panel as a person would, with touches injected where the panel's
-- controls are (given below in the canvas's 1080 x 2160 units, scaled to the screen's width),
-- and writes a PNG at each step:
--   cove run --package build/demo/v1000/package --data DIR --script content/demo-play/login.lua \
--            --script-arg OUTDIR [--script-arg NAME]
-- Run by `cove run --script` once the game's scripts have started (see src/shell/play_script.h).
local out, name = ...
out = out or "."
name = name or "玩家一号"
local shots = {}

local function wait(frames) coroutine.yield(frames or 1) end

local function shot(label)
  local path = string.format("%s/login_%02d_%s.png", out, #shots + 1, label)
  wait(1)  -- the frame after the last input, finished
  Engine.Screenshot(path)
  shots[#shots + 1] = path
  print("demo-play: " .. label .. " -> " .. path)
end

-- Canvas units (the screen is as wide as 1080 of them) to screen pixels.
local scale = KvUtil.GetScreenWidth() / 1080
local function px(x, y) return x * scale, (y - 1080) * scale + KvUtil.GetScreenHight() / 2 end

local function tap(x, y)
  x, y = px(x, y)
  Input.InjectTouchBegan(x, y)
  wait(3)
  Input.InjectTouchEnded(x, y)
  wait(6)
end

-- Presses, moves in steps of a frame each, lifts.
local function drag(x0, y0, x1, y1, steps)
  x0, y0 = px(x0, y0)
  x1, y1 = px(x1, y1)
  Input.InjectTouchBegan(x0, y0)
  wait(2)
  for i = 1, steps do
    Input.InjectTouchMoved(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
    wait(1)
  end
  Input.InjectTouchEnded(x1, y1)
  wait(4)
end

-- The panel comes two frame ends after it was asked for.
for _ = 1, 120 do
  if LoginPanel.panel then break end
  wait(1)
end
assert(LoginPanel.panel, "the login panel did not come")
wait(10)
shot("panel")

tap(540, 180)  -- login with no name: refused
assert(not LoginPanel.loggedIn, "logged in without a name")

tap(600, 1560)  -- the name field
Input.InjectText(name)
wait(30)
shot("name")

tap(165, 1380)  -- "remember me" off
assert(LoginPanel.remember == false, "the toggle did not switch")

drag(768, 1160, 350, 1160, 12)  -- the music down to a quarter
assert(LoginPanel.volume and LoginPanel.volume < 40, "the volume slider did not move: " .. tostring(LoginPanel.volume))
shot("volume")

drag(540, 350, 540, 900, 10)  -- the server list scrolled up
local list = LoginPanel.panel.transform:Find("List"):GetComponent("ScrollRect")
local last, still = nil, 0
for _ = 1, 900 do  -- until it has glided (and sprung back) to a stop: 10 frames unmoved
  local y = list.verticalNormalizedPosition
  still = (y == last) and still + 1 or 0
  last = y
  if still >= 10 then break end
  wait(1)
end
assert(LoginPanel.listPosition and LoginPanel.listPosition < 1, "the list did not scroll")
-- A row further down the list, tapped in its middle (rows are 80 high, 90 apart, from the
-- list's top edge at 970 less the distance scrolled).
local scrolled = LoginPanel.panel.transform:Find("List/Content").anchoredPosition.y
local row = math.floor((970 - 45 - 700 + scrolled) / 90) + 1
tap(540, 970 - 45 - (row - 1) * 90 + scrolled)
assert(LoginPanel.server == row, "tapped row " .. row .. ", chose " .. LoginPanel.server)
assert(LoginPanel.server > 3, "no server chosen from the scrolled list: " .. LoginPanel.server)
shot("list")

tap(540, 180)  -- login (over the game server when there is one: its reply comes a few frames later)
for _ = 1, 600 do
  if LoginPanel.loggedIn then break end
  wait(1)
end
assert(LoginPanel.loggedIn and LoginPanel.name == name, "not logged in")
-- The black-screen transition closes the login panel while the screen is black.
for _ = 1, 600 do
  if not LoginPanel.panel then break end
  wait(1)
end
assert(not LoginPanel.panel, "the login panel did not close behind the transition")
wait(20)
shot("main")
-- The login's star goes back to its pool a second (of game time) after it came.
local star = LoginPanel.lastStar
assert(star, "no star from the pool")
for _ = 1, 600 do
  if not star.activeSelf then break end
  wait(1)
end
assert(not star.activeSelf and star.transform.parent.sceneObject.name == "ObjectPool", "the star did not go back")
print(string.format("demo-play: logged in as %s on server %d, %d frames", name, LoginPanel.server, Engine.frameCount))

-- The world channel on the main panel: a tap on the blue link "火龙" of its second line
-- reaches the scripts, which open the info panel.
tap(376, 852)
assert(Chat and Chat.lastLink == "boss_dragon", "the chat link did not reach the scripts: " .. tostring(Chat and Chat.lastLink))
shot("chat_link")
