-- Game: the shell calls Game.OnInitOK() once the update, the bundles and the scripts are
-- ready. The demo's screens hang off here.
Game = {
  ready = false,
}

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
      Game.mainPanel = root and panel:Instantiate(root) or panel:Instantiate()
      print("Game: MainPanel loaded from its bundle")
    else
      print("Game: MainPanel could not be loaded")
    end
    Game.FinishLoading()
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
