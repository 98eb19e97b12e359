#pragma once
// The screen-size group of KvUtil: screen-shape margins against the 1080 x 2160 portrait
// design, the whole-number aspect and the screen size in pixels. Callable from the scripts.
// Main thread only.
#include <cstdint>

#include <glm/vec2.hpp>

namespace KvUtil {

// Margins on each side, in design units, that a taller (y) or wider (x) screen leaves
// beyond the design area; (0, 0) for aspects between 0.5 and 0.6.
glm::vec2 AdpScreen();
// Width / height truncated to a whole number (0 for a portrait screen or a height of 0).
float screenAspaceVal();
int32_t GetScreenWidth();
int32_t GetScreenHight();

}  // namespace KvUtil
