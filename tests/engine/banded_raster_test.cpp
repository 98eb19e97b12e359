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

  std::mt19937 rng(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto byte = [&] { return static_cast<uint8_t>(pick(4) == 0 ? 255 : pick(256)); };
  for (int i = 0; i < 400; ++i) {
    const RasterTexture* tex = pick(5) == 0 ? nullptr : &textures[pick(2)];
    switch (pick(6)) {
      case 0: {  // a clip, or none
        const PixelRect clip{pick(kW) - 20, pick(kH) - 20, pick(kW), pick(kH)};
        const PixelRect* c = pick(3) == 0 ? nullptr : &clip;
        once.SetClip(c);
        banded.SetClip(c);
        break;
      }
      case 1: {
        const PixelRect area{pick(kW) - 30, pick(kH) - 30, pick(120), pick(120)};
        const uint8_t r = byte(), g = byte(), b = byte();
        once.Fill(area, r, g, b);
        banded.Fill(area, r, g, b);
        break;
      }
      case 2: {
        DrawVertex v[3];
        const bool flat = pick(2) == 0;
        const uint8_t r = byte(), g = byte(), b = byte(), a = byte();
        for (DrawVertex& p : v)
          p = {uniform(-40, kW + 40), uniform(-40, kH + 40), flat ? r : byte(),    flat ? g : byte(),
               flat ? b : byte(),     flat ? a : byte(),     uniform(-0.2f, 1.2f), uniform(-0.2f, 1.2f)};
        once.DrawTriangle(tex, v[0], v[1], v[2]);
        banded.DrawTriangle(tex, v[0], v[1], v[2]);
        break;
      }
      default: {  // quads: one to one, stretched, shrunk, flipped, tinted, partly outside
        SoftRaster::Quad q{uniform(-50, kW), uniform(-50, kH), uniform(1, 200), uniform(1, 200), {},    pick(3) == 0,
                           pick(3) == 0,     byte(),           byte(),          byte(),          byte()};
        q.src = {pick(12), pick(10), 1 + pick(12), 1 + pick(10)};
        if (pick(2) == 0) q.w = static_cast<float>(q.src.w), q.h = static_cast<float>(q.src.h), q.flipX = false;
        once.DrawQuad(tex, q);
        banded.DrawQuad(tex, q);
      }
    }
  }
  banded.Finish();
  EXPECT_FALSE(banded.pending());
  size_t differ = 0;
  for (size_t i = 0; i < direct.size(); ++i) differ += direct[i] != kept[i];
  EXPECT_EQ(differ, 0u);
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
