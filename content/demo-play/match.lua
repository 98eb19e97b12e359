-- Records the demo's match on the main panel as a sequence of PNG frames: the login panel is
-- closed as a login would, the exchange starts from its beginning, and every fifth frame of
-- its first five seconds is written (the run, the attack with its hit tip and sparks, the
-- jump, the answer):
--   cove run --package build/demo/v1000/package --data DIR --script content/demo-play/match.lua \
--            --script-arg OUTDIR
-- Run by `cove run --script` once the game's scripts have started (see src/app/run_script.h).
local out = ...
out = out or "."

local function wait(frames) coroutine.yield(frames or 1) end

for _ = 1, 240 do
  if Match and Match.scene and LoginPanel and LoginPanel.panel then break end
  wait(1)
end
assert(Match and Match.scene, "the match scene did not come")
if LoginPanel and LoginPanel.panel then LoginPanel.Close() end
wait(2)
Match.Restart()
local frames = 0
for i = 1, 60 do
  wait(5)
  local path = string.format("%s/match_%03d.png", out, i)
  Engine.Screenshot(path)
  frames = frames + 1
end
print(string.format("demo-play: %d frames of the match -> %s/match_001.png ... match_%03d.png", frames, out, frames))
