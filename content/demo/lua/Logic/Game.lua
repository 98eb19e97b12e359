-- Game: the shell calls Game.OnInitOK() once the update, the bundles and the scripts are
-- ready. The demo's screens hang off here: the main panel with its pooled effect, and the
-- login panel over it.
require("Logic/Effects")
require("Logic/LoginPanel")
require("Logic/MainWidgets")
-- `cove dev` runs a changed module again in the running game: the table, and the state it
-- holds, stay; the functions are defined anew.
Game = Game or { ready = false }

-- After `cove dev` ran changed modules again (their names, as require takes them).
function Game.OnReload(modules)
  print("Game.OnReload: " .. table.concat(modules, ", "))
end

function Game.OnInitOK()
  Game.ready = true
  print("Game.OnInitOK: " .. AppConst.AppName .. " ready, content version " .. Util.getVersion())
  Game.StartSound()
  -- The loading screen stays up until the first screen is there; it shows the module loading
  -- meanwhile and is hidden once the panel came (or failed to come) out of its bundle.
  local loading = UILoading.Instance
  if loading then loading:OnLoadingStart() end
  -- The main panel comes out of its bundle (with its dependencies) through the asset cache.
  KvAssetCacheMgr.Instance:LoadSceneObject("ui_main", "MainPanel", function(panel)
    if panel then
      -- The panel's template is made into live objects in the UI root's normal layer, drawn
      -- by the UI camera.
      local ui = LuaHelper.GetUIManager()
      local root = ui and ui:getSubRoot("UINormalRoot")
      -- One panel: the background progress and the character go onto the one on screen.
      Game.panel = root and panel:Instantiate(root) or panel:Instantiate()
      Game.mainPanel = Game.panel
      print("Game: MainPanel loaded from its bundle")
      Effects.Start(Game.mainPanel)
      if Game.mainPanel then
        local ok, err = pcall(function() require("Logic/Chat").Setup(Game.mainPanel) end)
        if not ok then print("Game: no chat: " .. tostring(err)) end
      end
      MainWidgets.Setup(Game.mainPanel)
    else
      print("Game: MainPanel could not be loaded")
    end
    Game.FinishLoading()
    Game.StartBackgroundDownload()
    LoginPanel.Open()
    require("Logic/Match")
    Match.Start()
  end)
end

-- The login panel closed: the main panel greets the player.
function Game.OnLoggedIn(name)
  local title = Game.mainPanel and Game.mainPanel.transform:Find("Title")
  local label = title and title:GetComponent("Text")
  if label then label.text = "欢迎, " .. name end
  print("Game: main panel greets " .. name)
end

-- The character and skin art of the "inGame" group comes in the background while the main
-- panel runs; the character is shown once every bundle of its group has arrived.
function Game.StartBackgroundDownload()
  local dl = AutoDownloadAssetBundle.Instance
  if not dl then return end
  local ok, err = pcall(KvUtil.InitAutoLoadData)
  if not ok then
    print("Game: no background download: " .. tostring(err))
    return
  end
  local total = dl.AllCount
  print("Game: background download of " .. total .. " file(s), " .. dl.TotalSize .. " bytes")
  dl:RegisterRefreshCallBack(function(taken, group, bytes)
    Game.ShowProgress(string.format("后台下载 %d/%d", taken, total))
    print(string.format("Game: background %d/%d (group %s, %d bytes in)", taken, total, group, bytes))
    Game.ShowCharacterWhenReady()
  end)
  dl:StartDownload()
  Game.ShowCharacterWhenReady()
end

-- The progress line on the main panel's title.
function Game.ShowProgress(text)
  local title = Game.panel and Game.panel.transform:Find("Title")
  local label = title and title:GetComponent("Text")
  if label then pcall(function() label.text = text end) end
end

function Game.ShowCharacterWhenReady()
  if Game.characterShown or not KvUtil.IsAssetLoadEnd("fightRole_101") then return end
  Game.characterShown = true
  KvAssetCacheMgr.Instance:LoadSceneObject("role_101_body", "Role101", function(role)
    if not role then
      print("Game: character role_101 could not be loaded")
      return
    end
    role:Instantiate(Game.panel and Game.panel.transform or nil)
    print("Game: character role_101 shown (group fightRole_101 complete)")
  end)
end

function Game.FinishLoading()
  local loading = UILoading.Instance
  if not loading then return end
  loading:OnLoadingProgress("1,1")
  loading:OnLoadingFinish()
  print("Game: loading screen hidden")
end

-- Sound: the mixer with the player's stored volumes, the main tune on the music channel, an
-- opening chime at the camera and a click on the next rotating channel.
function Game.StartSound()
  local sound = LuaHelper.GetSoundManager()
  if not sound then
    print("Game: no SoundManager")
    return
  end
  sound:LoadAudioMixer("audio_skill", "MainMixer")
  sound:PlayBacksound("main", true)
  sound:Play("open")
  sound:PlayIndepend("click")
  local bgm = sound.audioMixer and sound.audioMixer:GetFloat("BGM")
  print("Game: music 'main' started (BGM at " .. tostring(bgm) .. " dB), effects 'open' and 'click' played")
end

return Game
