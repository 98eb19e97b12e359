#pragma once
// Drawing straight into an RGBA frame buffer: the headless picture. Axis-aligned quads
// (nearly everything a UI draws: images, slices, glyphs) go through a row blitter; any other
// triangle through a scanline rasteriser. Both sample the nearest texel and blend source over
// destination with the colour and alpha modulated, in the integer steps SDL's renderer uses,
// so a frame looks the same headless and in a window.
#include <cstdint>
#include <vector>

#include "engine/render/draw_types.h"

namespace engine {

// Texture pixels as Texture2D keeps them: rows from the bottom up, RGBA or alpha only.
struct RasterTexture {
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  bool opaque = false;     // every texel's alpha is 255
  bool alphaOnly = false;  // a byte a texel: white at that alpha (a glyph atlas)
};

class SoftRaster {
 public:
  // The pixels drawn into (RGBA rows from the top); clip reset to all of them.
  void SetTarget(uint8_t* pixels, int width, int height);
  // Draws outside `clip` change nothing (null: the whole target).
  void SetClip(const PixelRect* clip);
  // Replaces an area (within the clip) with an opaque colour.
  void Fill(const PixelRect& area, uint8_t r, uint8_t g, uint8_t b);
  // An axis-aligned rectangle of one colour, optionally textured: `dst` in pixels, the
  // texture's rectangle `src` in texels from its top-left (flipped when asked).
  struct Quad {
    float x, y, w, h;
    PixelRect src;
    bool flipX = false, flipY = false;
    uint8_t r = 255, g = 255, b = 255, a = 255;
  };
  void DrawQuad(const RasterTexture* tex, const Quad& q);
  // The whole pixels a quad covers before any clip (empty: it draws nothing).
  static PixelRect Pixels(const Quad& q);
  // One triangle; texture coordinates from the texture's top-left corner (0..1).
  void DrawTriangle(const RasterTexture* tex, const DrawVertex& v0, const DrawVertex& v1, const DrawVertex& v2);
  // The rows [top, bottom) a triangle may touch before any clip; false when it draws nothing.
  static bool TriangleRows(const DrawVertex& v0, const DrawVertex& v1, const DrawVertex& v2, int& top, int& bottom);

 private:
  uint8_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  PixelRect clip_;
  std::vector<int> columns_;  // a quad's texel column per output column
};

}  // namespace engine
