-- LoginPanel: the first screen over the main panel. Its controls are bound through the
-- panel's LuaBehaviour: the login button (with the click sound), "remember me", the name
-- field, the music volume (through SoundManager) and a list of 30 servers to pick from.
-- Logging in plays a pooled effect, closes the panel and greets the player on the main panel.
-- With a game server (Network), the server list comes from it and the login goes over it.
-- `cove dev` runs a changed module again in the running game: the table, and the state it
-- holds, stay; the functions are defined anew.
LoginPanel = LoginPanel or { name = "", remember = true, server = 1, loggedIn = false }

local SERVERS = 30

-- The panel factory, when the shell has one.
local function panelManager()
  local ok, pm = pcall(function() return LuaHelper.GetPanelManager() end)
  return ok and pm or nil
end

local function find(panel, path)
  local t = panel.transform:Find(path)
  return t and t.sceneObject
end

local function setText(panel, path, s)
  local o = find(panel, path)
  local label = o and o:GetComponent("Text")
  if label then label.text = s end
end

function LoginPanel.Open()
  local pm = panelManager()
  if pm then
    pm:CreatePanel("Login", LoginPanel.OnCreated)
    return
  end
  -- Without a panel factory the panel comes out of its bundle through the asset cache.
  KvAssetCacheMgr.Instance:LoadSceneObject("login", "LoginPanel", function(tmpl)
    if not tmpl then
      print("LoginPanel: the panel could not be loaded")
      return
    end
    local ui = LuaHelper.GetUIManager()
    local panel = tmpl:Instantiate(ui:getSubRoot("UIPopupRoot"))
    panel.name = "LoginPanel"
    LoginPanel.OnCreated(panel)
  end)
end

function LoginPanel.Close()
  local pm = panelManager()
  if pm then
    pm:ClosePanel("Login")
  elseif LoginPanel.panel then
    SceneObject.Destroy(LoginPanel.panel)
  end
  LoginPanel.panel = nil
end

-- The black-screen transition (the package's built-in "QiePing") covers the switch to the main
-- panel: the login panel closes while the screen is black, then the black fades away. Without
-- the template the panel just closes.
function LoginPanel.Transition(switch)
  local curtain = LoginPanel.curtain
  if not curtain then
    local cache = KvAssetCacheMgr.Instance
    local template = cache and cache:LoadResource("QiePing")
    local go = template and template:Instantiate()
    curtain = go and go:GetComponent("QiePing")
    LoginPanel.curtain = curtain
  end
  if not curtain then
    switch()
    return
  end
  LoginPanel.transitioning = true  -- the curtain takes the screen's touches meanwhile
  curtain:playAnim1(switch)
  curtain:playAnim2(function()
    LoginPanel.transitioning = false
    print("LoginPanel: transition over")
  end)
end

function LoginPanel.OnCreated(panel)
  LoginPanel.panel = panel
  local lb = panel:GetComponent(LuaBehaviour.Types())
  LoginPanel.behaviour = lb
  -- Through a look-up, so the button calls the newest LoginPanel.OnLogin after a reload.
  lb:AddClick(find(panel, "LoginButton"), function(go) LoginPanel.OnLogin(go) end, true)
  lb:AddToggleClick(find(panel, "Remember"), function(go, on)
    LoginPanel.remember = on
    print("LoginPanel: remember me " .. (on and "on" or "off"))
  end)
  lb:AddInputCommit(find(panel, "NameInput"), function(go, text)
    LoginPanel.name = text
  end)
  local music = find(panel, "Music")
  lb:AddSliderChange(music, function(go, value) LoginPanel.OnVolume(go, value) end)
  LoginPanel.OnVolume(music, music:GetComponent("Slider").value)
  LoginPanel.FillServers(panel, lb)
  lb:AddValueChange(find(panel, "List"), function(go, pos)
    LoginPanel.listPosition = pos.y
  end)
  print("LoginPanel: shown with " .. SERVERS .. " servers")
end

function LoginPanel.OnVolume(go, value)
  local sound = LuaHelper.GetSoundManager()
  if sound then sound:SetBgmVolume(value / 100) end
  setText(LoginPanel.panel, "MusicValue", string.format("%d%%", math.floor(value + 0.5)))
  LoginPanel.volume = value
end

-- The list's rows are copies of its hidden first item, one per server, each its own button.
function LoginPanel.FillServers(panel, lb)
  local content = find(panel, "List/Content")
  local proto = find(panel, "List/Content/Item") or content.transform:GetChild(0).sceneObject
  for i = 1, SERVERS do
    local row = SceneObject.Instantiate(proto, content.transform)
    row.name = "Server" .. i
    row:SetActive(true)
    row.transform.anchoredPosition = Vector2.New(0, -45 - (i - 1) * 90)
    setText(row, "Label", LoginPanel.ServerName(i))
    lb:AddClick(row, function(go)
      LoginPanel.SelectServer(i)
      LoginPanel.PlayEffect(go.transform, Vector3.New(300, 0, 0))
    end, true)
  end
  LoginPanel.SelectServer(LoginPanel.server)
end

function LoginPanel.ServerName(i)
  local s = Network and Network.servers and Network.servers[i]
  return s and s.name or string.format("%02d 区  服务器 %d", i, i)
end

-- The game server's list came: the rows show its names.
function LoginPanel.OnServerList(servers)
  local panel = LoginPanel.panel
  if not panel then return end
  for i = 1, SERVERS do
    local row = find(panel, "List/Content/Server" .. i)
    if row then setText(row, "Label", LoginPanel.ServerName(i)) end
  end
  print("LoginPanel: the server list came from the game server (" .. #servers .. " servers)")
end

function LoginPanel.SelectServer(i)
  LoginPanel.server = i
  setText(LoginPanel.panel, "Status", string.format("已选择 %02d 区", i))
  print("LoginPanel: server " .. i .. " chosen")
end

function LoginPanel.OnLogin(go)
  if LoginPanel.name == "" then
    setText(LoginPanel.panel, "Status", "请先输入名字")
    print("LoginPanel: login refused, no name")
    return
  end
  if Network and Network.Login(LoginPanel.name, LoginPanel.server) then
    setText(LoginPanel.panel, "Status", "登录中…")
    print("LoginPanel: logging in over the game server")
    return
  end
  LoginPanel.Enter()
end

function LoginPanel.OnLoginReply(r)
  if not r.ok then
    setText(LoginPanel.panel, "Status", r.reason)
    return
  end
  LoginPanel.Enter()
end

-- Logged in (by the game server, or offline): the panel closes over the main panel.
function LoginPanel.Enter()
  LoginPanel.loggedIn = true
  print(string.format("LoginPanel: %s logged in to server %d (remember %s, music %d)", LoginPanel.name,
    LoginPanel.server, tostring(LoginPanel.remember), LoginPanel.volume or -1))
  if Game and Game.OnLoggedIn then Game.OnLoggedIn(LoginPanel.name) end
  local title = Game and Game.mainPanel and Game.mainPanel.transform:Find("Title")
  if title then LoginPanel.PlayEffect(title, Vector3.New(0, 90, 0)) end
  LoginPanel.Transition(LoginPanel.Close)
end

-- A star comes from the scene-object pool "login" (made from the bundle's template on first
-- use) and its delayDestroy puts it back a second later.
function LoginPanel.PlayEffect(parent, position)
  local pools = LuaHelper.GetPoolManager()
  if not pools then return end
  pools:LuaGetPool("login", "LoginStar", 2, 8, function(star)
    star.transform:SetParent(parent, false)
    star.transform.localPosition = position
    star:GetComponent("delayDestroy").cachName = "login"
    LoginPanel.effects = (LoginPanel.effects or 0) + 1
    LoginPanel.lastStar = star
    print("LoginPanel: star " .. LoginPanel.effects .. " from the pool")
  end)
end

return LoginPanel
