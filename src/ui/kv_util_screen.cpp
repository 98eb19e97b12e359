/*
 * Reads the platform's screen size and derives layout margins and a whole-number aspect from it,
 * logging the size each time.
 */
#include "ui/kv_util_screen.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace KvUtil {

namespace {
constexpr float kDesignWidth = 1080.0f;
constexpr float kDesignHeight = 2160.0f;
}  // namespace

int32_t GetScreenWidth() { return engine::Engine::Get().platform().screenWidth; }
int32_t GetScreenHight() { return engine::Engine::Get().platform().screenHeight; }

glm::vec2 AdpScreen() {
  const int32_t wi = GetScreenWidth(), hi = GetScreenHight();
  engine::Log::Info(fmt::format("{}-{}", wi, hi));
  if (wi <= 0 || hi <= 0) return {0.0f, 0.0f};  // no screen: no margins rather than a division by zero
  const float w = static_cast<float>(wi), h = static_cast<float>(hi);
  const float a = w / h;
  // Scales the height to the design width: 1080 x 2400 has aspect 0.45 and is 240 units too tall,
  // so y is 120.
  if (a < 0.5f) return {0.0f, (kDesignWidth / w * h - kDesignHeight) * 0.5f};
  // Scales the width to the design height: 1620 x 2160 is 540 units too wide, so x is 270.
  if (a > 0.6f) return {(kDesignHeight / h * w - kDesignWidth) * 0.5f, 0.0f};
  return {0.0f, 0.0f};
}

float screenAspaceVal() {
  const int32_t w = GetScreenWidth(), h = GetScreenHight();
  engine::Log::Info("Screen.width:" + std::to_string(w) + ",height:" + std::to_string(h));
  if (h == 0) return 0.0f;
  // The division is on integers, before the cast: 1920 x 1080 gives 1.
  return static_cast<float>(w / h);
}

}  // namespace KvUtil
