/*
 * Holds the layout as writable class-wide values, one copy for the program. The borders frame 10
 * by 15 units centred on the origin, and the goals sit at x 0 on the two y borders.
 */
#pragma once
// Pitch and camera geometry of the football match view (pitch units).
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct GameDefine {
  static inline float borderX1 = -5.0f;
  static inline float borderX2 = 5.0f;
  static inline float borderY1 = -7.5f;
  static inline float borderY2 = 7.5f;
  static inline glm::vec3 goalPosUp{0.0f, 7.5f, 0.0f};
  static inline glm::vec3 goalPosDown{0.0f, -7.5f, 0.0f};
  static inline glm::vec2 servePos1{-0.58f, 0.0f};
  static inline glm::vec2 servePos2{0.04f, 0.0f};
  static inline float cameraSize = 9.0f;
  static inline glm::vec3 cameraPos{0.0f, 0.0f, -100.0f};
};
