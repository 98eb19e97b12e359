#pragma once
// Geometry of the penalty view, and the record of one penalty.
#include <glm/vec3.hpp>

#include <cstdint>

struct PenaltyDefine {
  static inline glm::vec3 goalKeeperPos{0.0f, 7.5f, 0.0f};
  static inline glm::vec3 ballPos{0.0f, 5.9f, 0.0f};
  static inline glm::vec3 playerPos{-0.25f, 5.32f, 0.0f};
  static inline float cameraSize = 4.5f;
  static inline glm::vec3 cameraPos{0.0f, 5.38f, -100.0f};
};

struct PenaltyClass {
  int32_t playerIdx = 0;
  int32_t cardID = 0;
  bool isSucc = false;
};
