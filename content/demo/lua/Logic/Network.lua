-- Network: the shell starts it after the logic scripts have run and tells it about focus
-- changes and quitting. The protocol library "tdr" knows the data directory.
Network = {
  started = false,
  online = false,
  events = {},
}

local function note(what)
  table.insert(Network.events, what)
end

function Network.Start()
  local tdr = require "tdr"
  Network.dataPath = tdr.DataPath
  Network.started = true
  Network.online = true
  note("Start")
  print("Network.Start: protocol files below " .. tdr.DataPath .. "net/")
end

function Network.Unload()
  Network.started = false
  Network.online = false
  note("Unload")
end

-- Back in front: check the connection.
function Network.FocusCheckNet()
  note("FocusCheckNet")
  Network.online = Network.started
end

-- Sent to the background: the server would drop us, so drop first.
function Network.BackKickoutNet()
  note("BackKickoutNet")
  Network.online = false
end

function Network.kickout()
  note("kickout")
  Network.online = false
end

return Network
