-- Game: the shell calls Game.OnInitOK() once the update, the bundles and the scripts are
-- ready. The demo's screens hang off here.
Game = {
  ready = false,
}

function Game.OnInitOK()
  Game.ready = true
  print("Game.OnInitOK: " .. AppConst.AppName .. " ready")
end

return Game
