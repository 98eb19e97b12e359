-- The demo game's entry point: the shell runs this file, then calls Main().
-- The logic modules (Logic/Network, Logic/Game, Logic/Account) are run by the shell right
-- after, before Network.Start() and Game.OnInitOK().

local started = 0

function Main()
  print("Main: scripts started (" .. Util.platform .. ")")
  MainStarted = true
end

-- Called by the shell every frame once the scripts run.
function Update(deltaTime, unscaledDeltaTime)
  started = started + deltaTime
  if Effects then Effects.Update(deltaTime) end
  if Match and Match.Update then Match.Update(deltaTime) end
  -- The main panel's list scrolls by itself in the demo (20 rows a second).
  if MainWidgets then MainWidgets.Scroll(20, unscaledDeltaTime or deltaTime) end
end

function ScriptSeconds()
  return started
end
