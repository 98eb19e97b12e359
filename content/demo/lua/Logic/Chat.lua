-- Chat: the world channel on the main panel. Lines hold links (blue, tappable), emoji, an
-- item and a gear icon; a tapped link opens the small info panel with what it points at.
-- Its title is typed in, its coloured part too (the markup itself is never typed). Under it,
-- a field and the 发送 button send the player's line through the game server to every player.
-- `cove dev` runs a changed module again in the running game: the table, and the state it
-- holds, stay; the functions are defined anew.
Chat = Chat or {}
Chat.lines = {
  "<color=#C05A00>[系统]</color> 欢迎来到世界频道 [quad name=emoji_01 size=40 width=1 id=1][-]",
  "小明：谁来组队打 <a href=boss_dragon>火龙</a>？[quad name=emoji_02 size=40 width=1 id=1][-]",
  "小红：刚拿到 <quad name=item_potion size=40 width=1 id=1/> 和 <quad name=Gear_sword size=40 width=1 id=1/> 了",
  "阿强：[quad name=emoji_03 size=40 width=1 id=1][-] 快来 <a href=guild_101>加入公会</a>",
  "小美：<a href=shop>商店</a>今天打折 [quad name=emoji_04 size=40 width=1 id=1][-]",
  "系统：点一下蓝色的链接试试",
}
Chat.info = {
  boss_dragon = "火龙：世界首领，每晚八点出现",
  guild_101 = "公会「星辰」：欢迎新人加入",
  shop = "商店：药水八折，装备九折",
}

local SHOWN = 6  -- lines the panel has room for

function Chat.Setup(panel)
  local t = panel.transform
  local shown = 0
  Chat.panel = panel
  Chat.labels = {}
  for i = 1, SHOWN do
    local line = t:Find("Chat/Viewport/Content/Line" .. i)
    local chat = line and line:GetComponent("ChatLinkText")
    if chat then
      Chat.labels[i] = chat
      chat.onHrefClick:AddListener(function(target) Chat.ShowInfo(panel, target) end)
      chat.onImageClick:AddListener(function(id) print("Chat: picture " .. id .. " tapped on line " .. i) end)
      shown = shown + 1
    end
  end
  Chat.Render()
  Chat.BindInput(panel)
  local title = t:Find("Chat/ChatTitle")
  local typing = title and title:GetComponent("TypewriterEffect")
  if typing then typing:StartEffect() end
  print("Chat: " .. shown .. " lines shown")
end

-- The newest lines (the lines' dark colour is the template's; links and tags keep their own).
function Chat.Render()
  local first = math.max(0, #Chat.lines - SHOWN)
  for i, label in pairs(Chat.labels or {}) do label.text = Chat.lines[first + i] or "" end
end

local function lineText(l)
  if l.from == "系统" then return l.text end
  return l.from .. "：" .. l.text
end

-- The world channel's recent lines from the game server replace the demo's own.
function Chat.SetLines(lines)
  Chat.lines = {}
  for _, l in ipairs(lines) do table.insert(Chat.lines, lineText(l)) end
  Chat.Render()
  print("Chat: " .. #lines .. " lines of the world channel from the game server")
end

function Chat.AddLine(l)
  table.insert(Chat.lines, lineText(l))
  while #Chat.lines > 50 do table.remove(Chat.lines, 1) end
  Chat.Render()
  print("Chat: " .. lineText(l))
end

-- A line for the world channel, through the game server (it comes back to every player).
function Chat.Send(text)
  return Network and Network.Chat(text)
end

-- The field keeps what is typed (each change), the button sends it and empties the field.
function Chat.BindInput(panel)
  local lb = panel:GetComponent(LuaBehaviour.Types())
  local input = panel.transform:Find("Chat/ChatInput")
  local send = panel.transform:Find("Chat/ChatSend")
  if not (lb and input and send) then return end
  Chat.field = input:GetComponent("InputField")
  Chat.draft = ""
  lb:AddInputCommit(input.sceneObject, function(_, text) Chat.draft = text end)
  -- Through a look-up, so the button calls the newest Chat.SendDraft after a reload.
  lb:AddClick(send.sceneObject, function() Chat.SendDraft() end, true)
end

function Chat.SendDraft()
  local text = (Chat.draft or ""):match("^%s*(.-)%s*$")
  if text == "" then return false end
  if Chat.Send(text) then
    print("Chat: sent " .. text)
  else
    -- Offline (no game server, or not logged in): the line shows here only, its markup as text.
    local shown = text:gsub("<", "＜"):gsub("%[", "［")
    Chat.AddLine({from = (LoginPanel and LoginPanel.name) or "我", text = shown})
  end
  Chat.field.text = ""  -- tells the field's listener: the draft is empty again
  return true
end

function Chat.ShowInfo(panel, target)
  Chat.lastLink = target
  print("Chat: link " .. target .. " tapped")
  local info = panel.transform:Find("Info")
  if not info then return end
  info.sceneObject:SetActive(true)
  local text = info:Find("InfoText"):GetComponent("ChatLinkText")
  text.text = Chat.info[target] or target
end

return Chat
