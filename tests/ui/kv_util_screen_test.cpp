// KvUtil's screen group: margins against the 1080 x 2160 design, the whole-number aspect,
// their log lines.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "ui/kv_util_screen.h"

using namespace engine;

namespace {

// Each case resizes the same engine's platform and asks for the margins, the aspect and the sizes
// again, so nothing may be kept from the case before.
TEST(KvUtilScreen, AdpScreenMarginsAndAspect) {
  struct Case {
    int w, h;
    glm::vec2 margins;
    float aspect;
  };
  // In the landscape case the width scales to 2160 / 1080 * 2340 = 4680, which leaves (4680 -
  // 1080) / 2 = 1800 on each side.
  const Case cases[] = {
      {1080, 2340, {0, 90}, 0},                                     // taller than the design
      {1536, 2048, {270, 0}, 0},                                    // wider: (2160 / 2048 * 1536 - 1080) / 2
      {1200, 2160, {0, 0}, 0},                                      // ratio 0.556: inside the band
      {2340, 1080, {(2160.0f / 1080 * 2340 - 1080) * 0.5f, 0}, 2},  // landscape
      {1080, 0, {0, 0}, 0},                                         // no height
  };
  Engine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    engine.platform().screenWidth = c.w;
    engine.platform().screenHeight = c.h;
    // A new capture per case, so an earlier case's lines cannot satisfy these checks.
    LogCapture log;
    glm::vec2 m = KvUtil::AdpScreen();
    EXPECT_NEAR(m.x, c.margins.x, 1e-3f);
    EXPECT_NEAR(m.y, c.margins.y, 1e-3f);
    EXPECT_TRUE(log.Has(LogLevel::Info, std::to_string(c.w) + "-" + std::to_string(c.h)));
    // Exact, because the aspect is a whole number: 2340 / 1080 gives 2, portrait sizes give 0.
    EXPECT_EQ(KvUtil::screenAspaceVal(), c.aspect);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Screen.width:" + std::to_string(c.w) + ",height:" + std::to_string(c.h)));
    EXPECT_EQ(KvUtil::GetScreenWidth(), c.w);
    EXPECT_EQ(KvUtil::GetScreenHight(), c.h);
  }
}

}  // namespace
