/*
 * Answers time queries from the state of the engine that Engine::Get() returns at each call;
 * nothing is cached here.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine::Time {

namespace {
const TimeState& T() { return Engine::Get().time(); }
}  // namespace

double time() { return T().time; }
double unscaledTime() { return T().unscaledTime; }
double realtimeSinceStartup() { return T().realtimeSinceStartup; }
float deltaTime() { return T().deltaTime; }
float unscaledDeltaTime() { return T().unscaledDeltaTime; }
float timeScale() { return T().timeScale; }
// Negative scales are stored as 0: -0.5 becomes 0, 2.5 stays 2.5.
void SetTimeScale(float scale) { Engine::Get().mutableTime().timeScale = scale < 0 ? 0 : scale; }
int64_t frameCount() { return T().frameCount; }

}  // namespace engine::Time
