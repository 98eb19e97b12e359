-- Two players on the world channel (run with --game-server): each logs in through the login
-- panel; "say" types a line into the chat field and taps 发送, as a person would, and "watch"
-- waits until that line reached it and writes chat.png.
-- Arguments: the output folder, the role ("say" or "watch"), the player's name, the line.
local out, role, name, line = ...
local function wait(frames) coroutine.yield(frames or 1) end
local function waitFor(what, test)
  for _ = 1, 1200 do
    if test() then return end
    wait(1)
  end
  error("chat play (" .. role .. "): " .. what .. " did not happen")
end

waitFor("the login panel", function() return LoginPanel.panel ~= nil end)
waitFor("the game server's list", function() return Network.servers ~= nil end)
LoginPanel.name = name
LoginPanel.SelectServer(2)
LoginPanel.OnLogin()
waitFor("the login", function() return LoginPanel.loggedIn end)
assert(Network.player and Network.player.name == name, "not logged in over the game server")

local function heard()
  for _, l in ipairs(Chat.lines) do
    if l:find(line, 1, true) then return true end
  end
  return false
end
if role == "say" then
  waitFor("the main panel", function() return LoginPanel.panel == nil and not LoginPanel.transitioning end)
  -- Canvas units (1080 wide, y up from the bottom) to screen pixels, and a touch there.
  local scale = KvUtil.GetScreenWidth() / 1080
  local function tap(x, y)
    x, y = x * scale, (y - 1080) * scale + KvUtil.GetScreenHight() / 2
    Input.InjectTouchBegan(x, y)
    wait(3)
    Input.InjectTouchEnded(x, y)
    wait(6)
  end
  tap(455, 622)  -- the chat field
  Input.InjectText(line)
  waitFor("the typed line", function() return Chat.draft == line end)
  tap(935, 622)  -- 发送
  waitFor("the field emptied", function() return Chat.draft == "" end)
  waitFor("the line coming back", heard)
else
  waitFor("the other player's line", heard)
  waitFor("the main panel", function() return LoginPanel.panel == nil and not LoginPanel.transitioning end)
  Engine.Screenshot(out .. "/chat.png")
end
print("demo-play: " .. name .. " " .. (role == "say" and "said" or "heard") .. ": " .. line)
