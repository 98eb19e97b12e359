// The software renderer keeps a frame's draws and puts them down band by band (and on two
// threads): the picture must be the one drawing each call at once gives, and a texture
// changed in the middle of a frame must not change what was drawn with it before.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/content/texture2d.h"
#include "engine/render/banded_raster.h"
#include "engine/render/render_device.h"
#include "engine/render/screen_capture.h"
#include "engine/render/soft_raster.h"

using namespace engine;

namespace {

// A texture with every kind of texel: opaque, clear and partly covered, in varied colours.
std::vector<uint8_t> Texels(int w, int h, bool opaque) {
  static const uint8_t kAlpha[5] = {0, 64, 128, 192, 255};
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<uint8_t>(i * 7), px[i + 1] = static_cast<uint8_t>(i * 13), px[i + 2] = static_cast<uint8_t>(i);
    px[i + 3] = opaque ? 255 : kAlpha[(i / 4) % 5];
  }
  return px;
}

// The same random list of clips, fills, triangles and quads (one to one, stretched, shrunk,
// flipped, tinted, partly outside) through two rasterisers, each over its own pair of textures
// (24x20 texels; the first opaque).
template <class A, class B>
void DrawRandomList(A& one, const RasterTexture* texturesOne, B& other, const RasterTexture* texturesOther, int w,
                    int h) {
  std::mt19937 rng(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto byte = [&] { return static_cast<uint8_t>(pick(4) == 0 ? 255 : pick(256)); };
  for (int i = 0; i < 400; ++i) {
    const int t = pick(5) == 0 ? -1 : pick(2);
    const RasterTexture* texOne = t < 0 ? nullptr : &texturesOne[t];
    const RasterTexture* texOther = t < 0 ? nullptr : &texturesOther[t];
    switch (pick(6)) {
      case 0: {  // a clip, or none
        const PixelRect clip{pick(w) - 20, pick(h) - 20, pick(w), pick(h)};
        const PixelRect* c = pick(3) == 0 ? nullptr : &clip;
        one.SetClip(c);
        other.SetClip(c);
        break;
      }
      case 1: {
        const PixelRect area{pick(w) - 30, pick(h) - 30, pick(120), pick(120)};
        const uint8_t r = byte(), g = byte(), b = byte();
        one.Fill(area, r, g, b);
        other.Fill(area, r, g, b);
        break;
      }
      case 2: {
        DrawVertex v[3];
        const bool flat = pick(2) == 0;
        const uint8_t r = byte(), g = byte(), b = byte(), a = byte();
        for (DrawVertex& p : v)
          p = {uniform(-40, w + 40), uniform(-40, h + 40), flat ? r : byte(),    flat ? g : byte(),
               flat ? b : byte(),    flat ? a : byte(),    uniform(-0.2f, 1.2f), uniform(-0.2f, 1.2f)};
        one.DrawTriangle(texOne, v[0], v[1], v[2]);
        other.DrawTriangle(texOther, v[0], v[1], v[2]);
        break;
      }
      default: {
        SoftRaster::Quad q{uniform(-50, w), uniform(-50, h), uniform(1, 200), uniform(1, 200), {},    pick(3) == 0,
                           pick(3) == 0,    byte(),          byte(),          byte(),          byte()};
        // Untinted and opaque at times: the copies and plain blends of RGBA textures.
        if (pick(4) == 0) q.r = q.g = q.b = q.a = 255;
        q.src = {pick(12), pick(10), 1 + pick(12), 1 + pick(10)};
        if (pick(2) == 0) q.w = static_cast<float>(q.src.w), q.h = static_cast<float>(q.src.h), q.flipX = false;
        one.DrawQuad(texOne, q);
        other.DrawQuad(texOther, q);
      }
    }
  }
}

size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  return differ;
}

// Draws the same random list into two targets: one call at a time, and kept then put down.
TEST(BandedRasterTest, PutsDownTheSamePictureAsDrawingEachCallAtOnce) {
  constexpr int kW = 300, kH = 400;  // several bands
  const std::vector<uint8_t> opaqueTexels = Texels(24, 20, true), alphaTexels = Texels(24, 20, false);
  const RasterTexture textures[2] = {{opaqueTexels.data(), 24, 20, true}, {alphaTexels.data(), 24, 20, false}};
  std::vector<uint8_t> direct(static_cast<size_t>(kW) * kH * 4, 0), kept = direct;
  SoftRaster once;
  once.SetTarget(direct.data(), kW, kH);
  BandedRaster banded;
  banded.SetTarget(kept.data(), kW, kH);
  DrawRandomList(once, textures, banded, textures, kW, kH);
  banded.Finish();
  EXPECT_FALSE(banded.pending());
  EXPECT_EQ(Differing(direct, kept), 0u);
}

// A glyph atlas keeps one byte a texel: drawn, it must give the very pixels of the RGBA
// texture of white texels at the same alphas, whatever the tint, scale and clip.
TEST(BandedRasterTest, AlphaOnlyTexturesDrawAsWhiteRgbaTexelsOfTheirAlpha) {
  constexpr int kW = 300, kH = 400;
  std::vector<uint8_t> rgba[2] = {Texels(24, 20, true), Texels(24, 20, false)}, alpha[2];
  for (int t = 0; t < 2; ++t)
    for (size_t i = 0; i < rgba[t].size(); i += 4) {
      rgba[t][i] = rgba[t][i + 1] = rgba[t][i + 2] = 255;
      alpha[t].push_back(rgba[t][i + 3]);
    }
  const RasterTexture wide[2] = {{rgba[0].data(), 24, 20, true}, {rgba[1].data(), 24, 20, false}};
  const RasterTexture narrow[2] = {{alpha[0].data(), 24, 20, true, true}, {alpha[1].data(), 24, 20, false, true}};
  std::vector<uint8_t> fromRgba(static_cast<size_t>(kW) * kH * 4, 0), fromAlpha = fromRgba;
  SoftRaster a, b;
  a.SetTarget(fromRgba.data(), kW, kH);
  b.SetTarget(fromAlpha.data(), kW, kH);
  DrawRandomList(a, wide, b, narrow, kW, kH);
  EXPECT_EQ(Differing(fromRgba, fromAlpha), 0u);
}

TEST(BandedRasterTest, ATextureChangedDuringTheFrameKeepsWhatWasDrawnBefore) {
  FrameBuffer fb;
  fb.Resize(32, 200);
  auto device = RenderDevice::CreateSoftware(fb, nullptr);
  ASSERT_TRUE(device);
  auto tex = std::make_shared<Texture2D>(1, 1, "swatch");
  tex->SetPixel(0, 0, {1, 0, 0, 1});
  // A quad over the whole texture, as the UI's meshes make them.
  auto quad = [&](float x0, float y0, float x1, float y1) {
    const DrawVertex v[4] = {{x0, y1, 255, 255, 255, 255, 0, 1},
                             {x0, y0, 255, 255, 255, 255, 0, 0},
                             {x1, y0, 255, 255, 255, 255, 1, 0},
                             {x1, y1, 255, 255, 255, 255, 1, 1}};
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    device->Draw(tex, v, 4, idx, 6);
  };
  device->BeginFrame();
  quad(0, 0, 32, 100);
  tex->SetPixel(0, 0, {0, 0, 1, 1});  // a glyph placed, a picture loaded: after the first draw
  quad(0, 100, 32, 200);
  tex->Resize(2, 2);  // the pixels the kept draws read are freed
  device->EndFrame();
  auto at = [&](int y) { return std::vector<uint8_t>(fb.rgba.begin() + y * 32 * 4, fb.rgba.begin() + y * 32 * 4 + 4); };
  EXPECT_EQ(at(50), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(at(150), (std::vector<uint8_t>{0, 0, 255, 255}));
}

}  // namespace
