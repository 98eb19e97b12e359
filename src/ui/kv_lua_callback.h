#pragma once
// What the scripts read of the pointer and the screen.
#include <glm/vec3.hpp>

class KvLuaCallback {
 public:
  // The mouse (last pointer) position in screen pixels.
  static glm::vec3 GetPointerPosition();
  static int GetScreenWidth();
  static int GetScreenHeight();
};
