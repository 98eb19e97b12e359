-- Game: the shell calls Game.OnInitOK() once the update, the bundles and the scripts are
-- ready. The demo's screens hang off here.
Game = {
  ready = false,
}

function Game.OnInitOK()
  Game.ready = true
  print("Game.OnInitOK: " .. AppConst.AppName .. " ready, content version " .. Util.getVersion())
  -- The main panel comes out of its bundle (with its dependencies) through the asset cache.
  KvAssetCacheMgr.Instance:LoadSceneObject("ui_main", "MainPanel", function(panel)
    if panel then
      print("Game: MainPanel loaded from its bundle")
    else
      print("Game: MainPanel could not be loaded")
    end
  end)
end

return Game
