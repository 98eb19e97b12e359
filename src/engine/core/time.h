#pragma once
// Frame time of the current engine. Game time is scaled by timeScale; unscaled time is not;
// real time is the clock since start (the virtual clock in tests, the wall clock otherwise).
#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;  // game time, scaled
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  int64_t frameCount = 0;
};

namespace Time {
double time();
double unscaledTime();
double realtimeSinceStartup();
float deltaTime();
float unscaledDeltaTime();
float timeScale();
void SetTimeScale(float scale);
int64_t frameCount();
}  // namespace Time

}  // namespace engine
