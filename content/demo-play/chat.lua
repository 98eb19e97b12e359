-- Two players on the world channel (run with --game-server): each logs in through the login
-- panel; "say" sends a line, "watch" waits until that line reached it and writes chat.png.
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
  assert(Chat.Send(line), "the line could not be sent")
  waitFor("the line coming back", heard)
else
  waitFor("the other player's line", heard)
  wait(30)  -- the login panel's transition is over
  Engine.Screenshot(out .. "/chat.png")
end
print("demo-play: " .. name .. " " .. (role == "say" and "said" or "heard") .. ": " .. line)
