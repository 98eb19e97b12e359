-- Records the demo's match on the main panel as a sequence of PNG frames: the login panel is
-- closed as a login would, the exchange starts from its beginning, and every fifth frame of
-- its first five seconds is written (the run, the attack with its hit tip and sparks, the
-- jump back, the answer, the jump away), with a line each time the camera's view settles:
--   cove run --package build/demo/v1000/package --data DIR --script content/demo-play/match.lua \
--            --script-arg OUTDIR
-- Run by `cove run --script` once the game's scripts have started (see src/shell/play_script.h),
-- on its fixed time step: each frame is 1/60 s of the match, the same frames on every run.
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
-- The camera's view as it settles: wide (60) while the fighters stand apart, close (50) once
-- they meet.
local settled = Match.camera.fieldOfView
local function watchView()
  local fov = Match.camera.fieldOfView
  if (fov == 50 or fov == 60) and fov ~= settled then
    settled = fov
    local apart = math.abs(Match.heroA.transform.localPosition.x - Match.heroB.transform.localPosition.x)
    print(string.format("demo-play: the view %s to %d with the fighters %.1f apart",
      fov == 60 and "widens" or "narrows", fov, apart))
  end
end
local frames = 0
for i = 1, 60 do
  for _ = 1, 5 do
    wait(1)
    watchView()
  end
  local path = string.format("%s/match_%03d.png", out, i)
  Engine.Screenshot(path)
  frames = frames + 1
end
print(string.format("demo-play: %d frames of the match -> %s/match_001.png ... match_%03d.png", frames, out, frames))
