-- Match: a short duel shown on the main panel, over and over. The scene comes out of the
-- "match_scene" bundle into the object pool "MatchScene", and SceneManager.LoadSecne takes it
-- from there and hands it to PlayerManager.Init. Its camera draws into the picture that the
-- "FightView" raw image shows on the main panel (KvUtil.InitMainFight).
-- `cove dev` runs a changed module again in the running game: the table, and the state it
-- holds, stay; the functions are defined anew.
Match = Match or { time = 0, running = false, step = 1 }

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
      local pools = LuaHelper.GetPoolManager()
      pools:CreatePool("MatchScene", 1, 1, scene)
      -- The scene holder takes it from the pool and hands it to PlayerManager.Init.
      SceneManager.Instance:LoadSecne("MatchScene")
    end)
  end)
end

PlayerManager = PlayerManager or {}

local function part(hero, name) return hero:GetComponent(name) end

local function find(path)
  local t = Match.scene.transform:Find(path)
  return t and t.sceneObject or nil
end

-- The scene object of the match: wires the camera to the main panel, the characters'
-- animation events to the exchange, and the hit tips to their pool.
function PlayerManager.Init(scene)
  Match.scene = scene
  local cam = find("MatchCamera")
  local canvas = Game.mainPanel and Game.mainPanel.transform or nil
  KvUtil.InitMainFight(cam.transform, Match.view.transform, canvas)
  -- The camera keeps both fighters in frame and widens its view when they stand apart (the
  -- match has no sideways shift, so no TranslationUtility is registered).
  KvUtil.InitFight(cam.transform, cam.transform)
  KvUtil.InitCurveFollow(true)
  KvUtil.InitFightCamFox(50, 60, false, false)
  Match.camera = cam:GetComponent("Camera")
  Match.heroA, Match.heroB = find("HeroA"), find("HeroB")
  Match.spark = find("HitFx"):GetComponent("ParticleSystem")
  Match.tips = {}
  for i = 1, 3 do Match.tips[#Match.tips + 1] = find("Tips/Tip" .. i) end
  HitTipContral.Init(0.55)
  for _, hero in ipairs({ Match.heroA, Match.heroB }) do
    Match.Listen(hero, hero == Match.heroA and Match.heroB or Match.heroA)
  end
  Match.Restart()
  print("Match: scene " .. scene.name .. " shown on the main panel")
end

-- The clips call these through the fighter's RoleAnimEventListener: the run, the attack's
-- lunge and the two halves of a jump start at their clip's OnMoveStart, the strike lands at
-- the attack clip's OnAttack, and every clip goes back to idle at its OnAnimEnd.
function Match.Listen(hero, other)
  local listener = part(hero, "RoleAnimEventListener")
  listener:RegisterMoveStart(function(i) Match.MoveStart(hero, i) end)
  listener:RegisterMoveEnd(function(i) print("Match: " .. hero.name .. " stops (" .. i .. ")") end)
  listener:RegisterBeHit(function(i)
    local at = listener:GetCurAnimPram("attack", 0)
    print(string.format("Match: %s hit (%d) by %s's attack clip at %.2f", other.name, i, hero.name, at))
    Match.Hit(other)
  end)
  listener:RegisterAnimEnd(function() part(hero, "Animator"):Play("idle") end)
end

-- How long each move of the clips lasts (seconds): the run fills its clip, the lunge is quick,
-- a jump rises and falls between its clip's three move events.
Match.moveTime = { run = 0.7, lunge = 0.15, half = 0.35 }
Match.ground = -0.8

function Match.MoveStart(hero, index)
  local move, plan = part(hero, "CurveMove"), Match.plans[hero.name]
  -- Ending first clears the jump flag of a previous jump, so a move after it runs as a move.
  move:EndMove()
  if index == 0 then
    print("Match: " .. hero.name .. " sets off (" .. index .. ")")
    move:StartMove(0, plan.dx, Match.moveTime.run)
  elseif index == 1 then
    move:StartMove(1, 0.8, Match.moveTime.lunge)
  elseif index == 2 then
    local x = hero.transform.localPosition.x
    move:StartJumpToTarget(0, (x + plan.x) * 0.5, Match.ground + plan.height, Match.moveTime.half)
  elseif index == 3 then
    move:StartJumpToTarget(0, plan.x, Match.ground, Match.moveTime.half)
  end
end

-- The exchange: what happens when, in seconds from its start. Run distances are towards the
-- other fighter; jumps go to a place.
Match.script = {
  { 0.2, function() Match.Run(Match.heroA, 3.5) end },
  { 1.0, function() Match.Attack(Match.heroA) end },
  { 1.9, function() Match.Jump(Match.heroB, 5.0, 1.6) end },
  { 2.9, function() Match.Run(Match.heroB, 1.8) end },
  { 3.7, function() Match.Attack(Match.heroB) end },
  { 4.6, function() Match.Jump(Match.heroA, -1.8, 1.4) end },
  { 5.8, function() Match.Restart() end },
}

function Match.Restart()
  Match.time, Match.step, Match.running, Match.plans = 0, 1, true, {}
  for _, hero in ipairs({ Match.heroA, Match.heroB }) do
    part(hero, "CurveMove"):EndMove()
    part(hero, "Animator"):Play("idle", 0, 0)
  end
  Match.heroA.transform.localPosition = Vector3.New(-3, Match.ground, 0)
  Match.heroB.transform.localPosition = Vector3.New(3, Match.ground, 0)
end

function Match.Run(hero, dx)
  Match.plans[hero.name] = { dx = dx }
  part(hero, "Animator"):Play("run", 0, 0)
end

function Match.Jump(hero, x, height)
  Match.plans[hero.name] = { x = x, height = height }
  part(hero, "Animator"):Play("jump", 0, 0)
end

function Match.Attack(hero)
  part(hero, "Animator"):Play("attack", 0, 0)
end

-- The strike: the one hit flinches, a tip rises over it and sparks burst.
function Match.Hit(target)
  part(target, "Animator"):Play("hurt", 0, 0)
  local p = target.transform.position
  local spark = Match.spark
  spark.transform.position = Vector3.New(p.x, p.y + 1.3, p.z - 0.5)
  spark:Play()
  for _, tip in ipairs(Match.tips) do
    if not tip.activeSelf then
      tip:SetActive(true)
      tip:GetComponent("HitTipContral"):Show(Vector3.New(p.x, p.y + 2.3, p.z - 0.6), target.transform)
      break
    end
  end
end

-- Tips come back here when they have risen and faded.
BattleTips = BattleTips or {}
function BattleTips.RetrieveTip(tip)
  tip:SetActive(false)
end

function Match.Update(dt)
  if not Match.running then return end
  Match.time = Match.time + dt
  local next = Match.script[Match.step]
  while next and Match.time >= next[1] do
    Match.step = Match.step + 1
    next[2]()
    next = Match.script[Match.step]
  end
end

return Match
