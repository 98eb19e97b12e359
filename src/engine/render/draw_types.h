#pragma once
// What the renderer's devices draw: vertices in output pixels and pixel rectangles.
#include <cstdint>

namespace engine {

// The layout of SDL_Vertex: position in output pixels (origin top-left), colour, texture
// coordinates from the texture's top-left corner.
struct DrawVertex {
  float x, y;
  uint8_t r, g, b, a;
  float u, v;
};

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

}  // namespace engine
