/*
 * Measures and draws the frame rate. OnUpdate counts frames and refreshes the rate once an
 * interval has passed, while OnLateUpdate draws the latest rate on every frame, so the label reads
 * 0.00 until the first interval ends.
 */
#include "ui/show_fps.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "ui/screen_scale_util.h"

namespace Tessel {

std::string ShowFPS::Label() const { return fmt::format("{:.2f}", f_Fps); }

void ShowFPS::OnStart() {
  f_LastInterval = static_cast<float>(engine::Time::realtimeSinceStartup());
  i_Frames = 0;
}

void ShowFPS::OnUpdate() {
  ++i_Frames;
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  const float elapsed = now - f_LastInterval;
  if (elapsed > f_UpdateInterval) {
    // Divides by the time really elapsed, not the nominal interval: 31 frames in 0.51 s give
    // 60.78.
    f_Fps = static_cast<float>(i_Frames) / elapsed;
    i_Frames = 0;
    f_LastInterval = now;
  }
}

void ShowFPS::OnLateUpdate() {
  label_ = Label();
  ScreenScaleUtil::BeginScreenScale();
  engine::DrawImmediateLabel(engine::Rect(0, 0, 200, 200), label_, style);
  ScreenScaleUtil::EndScreenScale();
}

}  // namespace Tessel

namespace KvUtil {

void ShowFPS(bool isShow) {
  engine::SceneObject* gm = engine::Engine::Get().scene().Find("GameManager");
  if (!gm) return;
  auto* fps = gm->GetComponent<Tessel::ShowFPS>();
  // Switching off does not create the component just to disable it.
  if (!fps && isShow) fps = gm->AddComponent<Tessel::ShowFPS>();
  if (fps) fps->SetEnabled(isShow);
}

}  // namespace KvUtil
