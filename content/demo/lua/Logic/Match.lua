-- Match: a short duel shown on the main panel, over and over. The scene comes out of the
-- "match_scene" bundle into the object pool "MatchScene", and SceneManager.LoadSecne takes it
-- from there and hands it to PlayerManager.Init. Its camera draws into the picture that the
-- "FightView" raw image shows on the main panel (KvUtil.InitMainFight).
Match = { time = 0, running = false, step = 1 }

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
      local holder = SceneManager and SceneManager.Instance
      if holder then
        holder:LoadSecne("MatchScene")
      else
        PlayerManager.Init(pools:GetPool("MatchScene"):NextAvailableObject())
      end
    end)
  end)
end

PlayerManager = {}

-- The characters' parts, where the scene has them.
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
  if KvUtil.InitMainFight then KvUtil.InitMainFight(cam.transform, Match.view.transform, canvas) end
  Match.heroA, Match.heroB = find("HeroA"), find("HeroB")
  Match.spark = find("HitFx"):GetComponent("ParticleSystem")
  Match.tips = {}
  for i = 1, 3 do Match.tips[#Match.tips + 1] = find("Tips/Tip" .. i) end
  HitTipContral.Init(0.55)
  for _, hero in ipairs({ Match.heroA, Match.heroB }) do
    local listener = part(hero, "RoleAnimEventListener")
    if not listener then break end
    local other = hero == Match.heroA and Match.heroB or Match.heroA
    listener:RegisterMoveStart(function(i) print("Match: " .. hero.name .. " sets off (" .. i .. ")") end)
    listener:RegisterMoveEnd(function(i) print("Match: " .. hero.name .. " stops (" .. i .. ")") end)
    listener:RegisterBeHit(function(i) Match.Hit(other, i) end)
    listener:RegisterAnimEnd(function() part(hero, "Animator"):Play("idle") end)
  end
  Match.Restart()
  print("Match: scene " .. scene.name .. " shown on the main panel")
end

-- The exchange: what happens when, in seconds from its start.
Match.script = {
  { 0.2, function() Match.Run(Match.heroA, 3.0, 0.7) end },
  { 1.0, function() Match.Attack(Match.heroA) end },
  { 1.8, function() Match.Jump(Match.heroB, -1.2, 1.6, 0.8) end },
  { 2.7, function() Match.Attack(Match.heroB) end },
  { 3.6, function() Match.Run(Match.heroA, -3.0, 0.7) end },
  { 4.0, function() Match.Jump(Match.heroB, 3.0, 1.2, 0.7) end },
  { 5.6, function() Match.Restart() end },
}

function Match.Restart()
  Match.time, Match.step, Match.running = 0, 1, true
  for _, hero in ipairs({ Match.heroA, Match.heroB }) do
    local move, anim = part(hero, "CurveMove"), part(hero, "Animator")
    if move then move:EndMove() end
    if anim then anim:Play("idle") end
  end
  Match.heroA.transform.localPosition = Vector3.New(-3, -0.8, 0)
  Match.heroB.transform.localPosition = Vector3.New(3, -0.8, 0)
end

function Match.Run(hero, dx, seconds)
  local move, anim = part(hero, "CurveMove"), part(hero, "Animator")
  if move then move:StartMove(0, dx, seconds) end
  if anim then anim:Play("run") end
end

function Match.Jump(hero, x, y, seconds)
  local move, anim = part(hero, "CurveMove"), part(hero, "Animator")
  local base = hero.transform.localPosition.y
  if move then move:StartJumpToTarget(0, x, base + y, seconds) end
  if anim then anim:Play("jump") end
end

-- The hit itself comes from the attack clip's event (OnAttack); a character without its
-- animator strikes at once.
function Match.Attack(hero)
  local move, anim = part(hero, "CurveMove"), part(hero, "Animator")
  if move then move:EndMove() end
  if anim then
    anim:Play("attack")
  else
    Match.Hit(hero == Match.heroA and Match.heroB or Match.heroA, 0)
  end
end

-- The attack's animation event: a tip over the one hit and a burst of sparks.
function Match.Hit(target, index)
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
  print("Match: " .. target.name .. " hit (" .. index .. ")")
end

-- Tips come back here when they have risen and faded.
BattleTips = {}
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
