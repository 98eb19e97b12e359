-- Account: answers of the platform SDK (login, logout, video adverts, anti-addiction).
-- The shell calls these by name with the SDK's message text.
-- `cove dev` runs a changed module again in the running game: the table, and the state it
-- holds, stay; the functions are defined anew.
Account = Account or {
  loggedIn = false,
  last = nil,
}

local function remember(name, msg)
  Account.last = name
  Account.lastMessage = msg
  print("Account." .. name .. ": " .. tostring(msg))
end

function Account.LoginSucc(msg)
  Account.loggedIn = true
  remember("LoginSucc", msg)
end

function Account.LoginFail(msg) remember("LoginFail", msg) end

function Account.LogoutSucc(msg)
  Account.loggedIn = false
  remember("LogoutSucc", msg)
end

function Account.PlayVideoAdSuccess(msg) remember("PlayVideoAdSuccess", msg) end
function Account.PlayVideoError(msg) remember("PlayVideoError", msg) end
function Account.PlayVideoAdClose(msg) remember("PlayVideoAdClose", msg) end
function Account.PlayVideoAdShow(msg) remember("PlayVideoAdShow", msg) end
function Account.PlayVideoAdShowFail(msg) remember("PlayVideoAdShowFail", msg) end
function Account.AntiExecute(msg) remember("AntiExecute", msg) end
function Account.AntiFail(msg) remember("AntiFail", msg) end
function Account.AntiState(msg) remember("AntiState", msg) end
function Account.HyperlinkListener(msg) remember("HyperlinkListener", msg) end

return Account
