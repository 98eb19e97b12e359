-- MainWidgets: the main panel's common widgets. The black frame insets the notch on tall
-- screens, the panel's parts come in with tweens, a tip types a new hint every few seconds
-- (a touch restarts its wait), and a list of 1 000 rows shows them through a dozen
-- recycled cell views.
-- `cove dev` runs a changed module again in the running game: the table, and the state it
-- holds, stay; the functions are defined anew.
MainWidgets = MainWidgets or {}
MainWidgets.rows = 1000
MainWidgets.rowHeight = 60
MainWidgets.hints = { "点击开始游戏", "<color=#ffd24a>每日任务</color>已刷新", "列表可上下滑动", "新角色正在后台下载" }

function MainWidgets.Setup(panel)
  if not panel then return end
  local t = panel.transform
  MainWidgets.panel = panel
  -- A screen taller than the design (a notch at the top) gets the frame's top inset.
  if KvUtil.AdpScreen().y > 0 then
    KvUtil.SetLiuHaiStat(true)
    print("MainWidgets: notched screen, black frame inset")
  end
  MainWidgets.Entrance(t)
  MainWidgets.StartTip(t:Find("Tip"))
  MainWidgets.StartList(t:Find("List"))
end

-- Each part comes from off its place: the title drops in, the button rises, the list slides
-- in from the right, the star grows. (A from-tween starts at the given point and ends where
-- the part is.)
function MainWidgets.Entrance(t)
  local back_out, cubic_out = 29, 5
  local function from(name, dx, dy, ease, seconds)
    local part = t:Find(name)
    if not part then return end
    local p = part.anchoredPosition
    TweenHelper.Move(part.sceneObject, p.x + dx, p.y + dy, ease, seconds, nil, true)
  end
  from("Title", 0, 600, back_out, 0.6)
  from("StartButton", 0, -1200, cubic_out, 0.7)
  from("List", 700, 0, cubic_out, 0.8)
  local star = t:Find("Star")
  if star then
    star.localScale = Vector3.New(0, 0, 0)
    TweenHelper.ScaleXYZ(star.sceneObject, 1, 1, 1, back_out, 0.5, function(o)
      print("MainWidgets: entrance done (" .. o.name .. ")")
    end)
  end
end

function MainWidgets.StartTip(tipTransform)
  if not tipTransform then return end
  local tip = tipTransform:GetComponent("GlobalTip")
  local label = tipTransform:Find("Text")
  if not tip or not label then return end
  local shown = 0
  local function nextHint()
    shown = shown + 1
    local text = MainWidgets.hints[(shown - 1) % #MainWidgets.hints + 1]
    TweenHelper.Text(label.sceneObject, text, 0.4, nil, true)
    print("MainWidgets: tip " .. shown)
  end
  tip:RegisterCallBack(nextHint)
  tip:TriggerTick(true)
  nextHint()
end

function MainWidgets.StartList(listTransform)
  if not listTransform then return end
  local ctl = listTransform:GetComponent("EnhancedController")
  local list = listTransform:GetComponent("RecyclingListView")
  if not ctl or not list then return end
  ctl:RegisterGetCount(function() return MainWidgets.rows end)
  ctl:RegisterGetSize(function(i) return MainWidgets.rowHeight end)
  ctl:RegisterRefresh(function(cell, dataIndex, cellIndex)
    local label = cell.transform:Find("Text")
    local text = label and label:GetComponent("Text")
    if text then text.text = string.format("第 %d 行", dataIndex + 1) end
  end)
  ctl:InitDelegate()
  list:ReloadData()
  MainWidgets.list = list
  print(string.format("MainWidgets: list of %d rows, %d cell views", list.NumberOfCells, list.CreatedCellCount))
end

-- Scrolls the list a little every frame (the demo has no finger on it).
function MainWidgets.Scroll(rowsPerSecond, deltaTime)
  local list = MainWidgets.list
  if not list or list:IsNull() then return end
  local p = list.ScrollPosition + rowsPerSecond * MainWidgets.rowHeight * deltaTime
  if p >= list.ScrollSize then p = 0 end
  list.ScrollPosition = p
end

return MainWidgets
