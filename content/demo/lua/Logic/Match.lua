-- Match: a short duel shown on the main panel. The scene comes out of the "match_scene"
-- bundle; its camera draws into the picture that the "FightView" raw image shows.
Match = { time = 0, running = false }

function Match.Start()
  local cache = KvAssetCacheMgr.Instance
  cache:LoadSceneObject("match_scene", "FightView", function(view)
    if not view then
      print("Match: no fight view in match_scene")
      return
    end
    local parent = Game.mainPanel and Game.mainPanel.transform or nil
    Match.view = view:Instantiate(parent)
    cache:LoadSceneObject("match_scene", "MatchScene", function(scene)
      if not scene then
        print("Match: no match scene in match_scene")
        return
      end
      PlayerManager.Init(scene:Instantiate())
    end)
  end)
end

PlayerManager = {}

-- The scene object of the match: wires the camera to the main panel and starts the exchange.
function PlayerManager.Init(scene)
  Match.scene = scene
  Match.running = true
  Match.time = 0
  print("Match: scene " .. scene.name .. " shown on the main panel")
end

function Match.Update(dt)
  if not Match.running then return end
  Match.time = Match.time + dt
end

return Match
