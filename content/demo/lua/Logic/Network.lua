-- Network: the shell starts it after the logic scripts have run and tells it about focus
-- changes and quitting. The protocol library "tdr" knows the data directory; the game server
-- is AppConst.SocketAddress:SocketPort (cove run --game-server HOST:PORT). Every message is one
-- demo.Envelope (net/demo.proto, packed into net/protocols.pb).
-- `cove dev` runs a changed module again in the running game: the table, and the state it
-- holds, stay; the functions are defined anew.
Network = Network or {
  started = false,
  online = false,
  events = {},
  servers = nil,  -- the server list, once the game server sent it
  player = nil,   -- the login reply, once logged in
}

local PROTOCOLS = "net/protocols.pb"

local function note(what)
  table.insert(Network.events, what)
end

function Network.Start()
  local tdr = require "tdr"
  Network.dataPath = tdr.DataPath
  Network.started = true
  note("Start")
  print("Network.Start: protocol files below " .. tdr.DataPath .. "net/")
  local ok, err = pcall(tdr.LoadProtocols, PROTOCOLS)
  if not ok then
    print("Network: no protocols (" .. tostring(err) .. "); playing offline")
    return
  end
  if AppConst.SocketAddress ~= "" and AppConst.SocketPort > 0 then Network.Connect() end
end

function Network.Connect()
  local host, port = AppConst.SocketAddress, AppConst.SocketPort
  local s = tdr.Connect(host, port, {timeout = 5})
  Network.session = s
  s.OnConnected = function()
    Network.online = true
    print("Network: connected to the game server " .. host .. ":" .. port)
    Network.Send({server_list_request = {}})
  end
  s.OnMessage = function(_, bytes)
    local ok, err = pcall(function() Network.OnMessage(tdr.Decode("demo.Envelope", bytes)) end)
    if not ok then print("Network: a message from the game server was not understood: " .. tostring(err)) end
  end
  s.OnClosed = function(_, why)
    Network.online = false
    print("Network: the game server closed the session: " .. why)
  end
end

function Network.Send(envelope)
  local s = Network.session
  if not s or s.state == "closed" then return false end
  return s:Send(tdr.Encode("demo.Envelope", envelope))
end

function Network.Login(name, serverId)
  return Network.online and Network.Send({login = {name = name, server_id = serverId}})
end

function Network.Chat(text)
  return Network.player ~= nil and Network.Send({chat_send = {channel = "WORLD", text = text}})
end

function Network.RequestMatch()
  return Network.player ~= nil and Network.Send({match_request = {}})
end

function Network.OnMessage(m)
  if m.server_list then
    Network.servers = m.server_list.servers
    print("Network: " .. #Network.servers .. " servers from the game server")
    if LoginPanel and LoginPanel.OnServerList then LoginPanel.OnServerList(Network.servers) end
  elseif m.login_reply then
    local r = m.login_reply
    if r.ok then Network.player = r end
    print("Network: login " .. (r.ok and ("accepted, player " .. r.player_id) or ("refused: " .. r.reason)))
    if LoginPanel and LoginPanel.OnLoginReply then LoginPanel.OnLoginReply(r) end
  elseif m.chat_history then
    if Chat then Chat.SetLines(m.chat_history.lines) end
  elseif m.chat_line then
    print("Network: chat from " .. m.chat_line.from .. ": " .. m.chat_line.text)
    if Chat then Chat.AddLine(m.chat_line) end
  elseif m.match_start then
    local f = m.match_start.fighters
    print(string.format("Network: match %d starts, %s against %s", m.match_start.match_id, f[1].name, f[2].name))
    Network.match = m.match_start
  end
end

function Network.Unload()
  Network.started = false
  Network.online = false
  note("Unload")
end

-- Back in front: check the connection.
function Network.FocusCheckNet()
  note("FocusCheckNet")
  Network.online = Network.started and (not Network.session or Network.session.state == "open")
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
