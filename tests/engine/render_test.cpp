// The renderer: golden pictures of small canvases (a sliced image, a radial fill, a canvas
// group at half alpha, a centred wrapped text), rectangle masks, cameras and sprites, the
// screen capture of the finished frame, and bad input that must not stop the frame.
//
// Golden pictures live in tests/engine/golden; COVE_UPDATE_GOLDEN=1 rewrites them from the
// current output (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/font.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "support/media.h"
#include "support/test_dirs.h"

using namespace engine;
using testing_support::Solid;

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class RenderTest : public ::testing::Test {
 protected:
  explicit RenderTest(int w = 64, int h = 64) : engine_(Options(w, h)) {
    canvasObject_ = engine_.scene().Create("Canvas", std::make_unique<RectTransform>());
    canvas_ = canvasObject_->AddComponent<Canvas>();
  }
  static EngineOptions Options(int w, int h) {
    EngineOptions o;
    o.platform.screenWidth = w;
    o.platform.screenHeight = h;
    return o;
  }
  // A child of `parent` (the canvas by default) centred at `pos` with that size.
  SceneObject* Child(const char* name, glm::vec2 size, glm::vec2 pos = {0, 0}, SceneObject* parent = nullptr) {
    SceneObject* o = engine_.scene().Create(name, std::make_unique<RectTransform>());
    o->transform()->SetParent((parent ? parent : canvasObject_)->transform(), false);
    auto* rt = static_cast<RectTransform*>(o->transform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return o;
  }
  Image* AddImage(const char* name, glm::vec2 size, glm::vec4 color, glm::vec2 pos = {0, 0},
                  SceneObject* parent = nullptr) {
    auto* img = Child(name, size, pos, parent)->AddComponent<Image>();
    img->SetColor(color);
    return img;
  }
  const FrameBuffer& Frame() {
    engine_.Step(1.0f / 60);
    return ScreenFrameBuffer();
  }
  static glm::ivec4 Pixel(const FrameBuffer& fb, int x, int y) {  // y from the top
    const uint8_t* p = fb.rgba.data() + (static_cast<size_t>(y) * fb.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Compares with a golden picture: every channel within `tolerance`, at most 1% of the
  // pixels off by more (edge pixels of glyphs and diagonals may move by one).
  void ExpectGolden(const FrameBuffer& fb, const std::string& name, int tolerance = 24) {
    const std::string path = std::string(COVE_SOURCE_DIR) + "/tests/engine/golden/" + name + ".png";
    if (const char* u = std::getenv("COVE_UPDATE_GOLDEN"); u && std::string(u) == "1") {
      testing_support::WriteFile(path, EncodeFramePng(fb));
      return;
    }
    std::string error;
    auto golden = Texture2D::FromImageBytes(testing_support::ReadFile(path), "golden", &error);
    ASSERT_TRUE(golden) << path << ": " << error;
    ASSERT_EQ(golden->width(), fb.width);
    ASSERT_EQ(golden->height(), fb.height);
    int off = 0;
    for (int y = 0; y < fb.height; ++y)
      for (int x = 0; x < fb.width; ++x) {
        glm::ivec4 want = glm::ivec4(golden->GetPixel(x, fb.height - 1 - y) * 255.0f + 0.5f), got = Pixel(fb, x, y);
        for (int c = 0; c < 3; ++c)
          if (std::abs(want[c] - got[c]) > tolerance) {
            ++off;
            break;
          }
      }
    EXPECT_LE(off, fb.width * fb.height / 100) << name << ": " << off << " pixels differ from " << path;
  }

  Engine engine_;
  SceneObject* canvasObject_ = nullptr;
  Canvas* canvas_ = nullptr;
};

TEST_F(RenderTest, SlicedImageKeepsItsBorderAndStretchesItsCentre) {
  auto tex = Solid(16, 16, {1, 0, 0, 1});
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) tex->SetPixel(x, y, {0, 0, 1, 1});
  auto sprite = Sprite::Create(tex, Rect(0, 0, 16, 16), {0.5f, 0.5f});
  sprite->SetBorder({4, 4, 4, 4});
  Image* img = AddImage("sliced", {48, 32}, {1, 1, 1, 1});
  img->SetSprite(sprite);
  img->SetType(Image::Type::Sliced);
  const FrameBuffer& fb = Frame();
  // The rectangle spans x 8..56, y 16..48: a 4-pixel red frame around blue.
  EXPECT_EQ(Pixel(fb, 9, 30), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(Pixel(fb, 13, 30), glm::ivec4(0, 0, 255, 255));
  EXPECT_EQ(Pixel(fb, 50, 30), glm::ivec4(0, 0, 255, 255));
  EXPECT_EQ(Pixel(fb, 32, 17), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(Pixel(fb, 4, 30), glm::ivec4(0, 0, 0, 255));
  ExpectGolden(fb, "sliced");
}

TEST_F(RenderTest, TiledImageKeepsItsBorderAndRepeatsItsCentre) {
  // A red 4-pixel border around an 8x8 centre: green on its left half, blue on its right.
  auto tex = Solid(16, 16, {1, 0, 0, 1});
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) tex->SetPixel(x, y, x < 8 ? glm::vec4(0, 1, 0, 1) : glm::vec4(0, 0, 1, 1));
  auto sprite = Sprite::Create(tex, Rect(0, 0, 16, 16), {0.5f, 0.5f});
  sprite->SetBorder({4, 4, 4, 4});
  Image* img = AddImage("tiled", {36, 16}, {1, 1, 1, 1});
  img->SetSprite(sprite);
  img->SetType(Image::Type::Tiled);
  const FrameBuffer& fb = Frame();
  // The rectangle spans x 14..50, y 24..40: the centre repeats 3.5 times between the borders.
  const int y = 32;
  const struct {
    int x;
    glm::ivec4 colour;
  } cases[] = {
      {15, {255, 0, 0, 255}}, {19, {0, 255, 0, 255}}, {23, {0, 0, 255, 255}}, {27, {0, 255, 0, 255}},
      {31, {0, 0, 255, 255}}, {35, {0, 255, 0, 255}}, {39, {0, 0, 255, 255}}, {43, {0, 255, 0, 255}},
      {47, {255, 0, 0, 255}}, {49, {255, 0, 0, 255}}, {12, {0, 0, 0, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(Pixel(fb, c.x, y), c.colour) << "x " << c.x;
  EXPECT_EQ(Pixel(fb, 32, 25), glm::ivec4(255, 0, 0, 255));  // the top border
}

TEST_F(RenderTest, RadialFillAtAQuarterCoversOneQuadrant) {
  Image* img = AddImage("radial", {48, 48}, {1, 1, 1, 1});
  img->SetSprite(Sprite::Create(Solid(8, 8, {1, 1, 1, 1}), Rect(0, 0, 8, 8), {0.5f, 0.5f}));
  img->SetType(Image::Type::Filled);
  img->SetFillMethod(Image::FillMethod::Radial360);
  img->SetFillOrigin(0);  // from the bottom, clockwise: the lower-left quadrant
  img->SetFillAmount(0.25f);
  const FrameBuffer& fb = Frame();
  EXPECT_EQ(Pixel(fb, 20, 44), glm::ivec4(255, 255, 255, 255));  // lower left
  EXPECT_EQ(Pixel(fb, 44, 44), glm::ivec4(0, 0, 0, 255));        // lower right
  EXPECT_EQ(Pixel(fb, 20, 20), glm::ivec4(0, 0, 0, 255));        // upper left
  ExpectGolden(fb, "radial_quarter");
}

TEST_F(RenderTest, CanvasGroupAlphaMultipliesDownTheTree) {
  SceneObject* group = Child("group", {64, 64});
  group->AddComponent<CanvasGroup>()->alpha = 0.5f;
  AddImage("red", {32, 32}, {1, 0, 0, 1}, {-16, 0}, group);
  SceneObject* inner = Child("inner", {32, 32}, {16, 0}, group);
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  AddImage("green", {32, 32}, {0, 1, 0, 1}, {0, 0}, inner);
  const FrameBuffer& fb = Frame();
  glm::ivec4 red = Pixel(fb, 16, 32), green = Pixel(fb, 48, 32);
  EXPECT_NEAR(red.r, 128, 2);
  EXPECT_NEAR(green.g, 64, 2);
  ExpectGolden(fb, "canvas_group_half");
}

TEST_F(RenderTest, CentredTextWrapsAndDrawsLatinAndChinese) {
  std::string error;
  auto font =
      Font::FromBytes(std::make_shared<const std::string>(testing_support::ReadFile(kFontFile)), "msyh", 16, &error);
  ASSERT_TRUE(font) << error;
  auto* text = Child("text", {56, 56})->AddComponent<Text>();
  text->SetFont(font);
  text->SetFontSize(14);
  text->SetAlignment(TextAnchor::MiddleCenter);
  text->SetText("Hello 你好");
  const FrameBuffer& fb = Frame();
  EXPECT_EQ(text->cachedTextGenerator().lineCount(), 2);  // "Hello" does not leave room for both
  ExpectGolden(fb, "text_hello");
}

// A colour tag gives its characters its own colour: a blue link on black text is drawn blue,
// not black (the tag's colour is not multiplied by the text's), and the text's alpha still
// fades it.
TEST_F(RenderTest, AColourTagOnDarkTextDrawsItsOwnColour) {
  std::string error;
  auto font =
      Font::FromBytes(std::make_shared<const std::string>(testing_support::ReadFile(kFontFile)), "msyh", 16, &error);
  ASSERT_TRUE(font) << error;
  AddImage("paper", {64, 64}, {1, 1, 1, 1});
  auto* text = Child("text", {60, 60})->AddComponent<Text>();
  text->SetFont(font);
  text->SetFontSize(20);
  text->SetAlignment(TextAnchor::MiddleCenter);
  text->SetColor({0, 0, 0, 1});
  text->SetText("<color=blue>WW</color>");
  auto count = [](const FrameBuffer& fb, auto pred) {
    int n = 0;
    for (int y = 0; y < fb.height; ++y)
      for (int x = 0; x < fb.width; ++x) n += pred(Pixel(fb, x, y)) ? 1 : 0;
    return n;
  };
  auto blue = [](glm::ivec4 p) { return p.b > 200 && p.r < 80 && p.g < 80; };
  auto dark = [](glm::ivec4 p) { return p.r < 80 && p.g < 80 && p.b < 80; };
  const FrameBuffer& fb = Frame();
  EXPECT_GT(count(fb, blue), 20);
  EXPECT_EQ(count(fb, dark), 0);
  text->SetColor({0, 0, 0, 0});
  const FrameBuffer& faded = Frame();
  EXPECT_EQ(count(faded, [](glm::ivec4 p) { return p.r < 250; }), 0) << "a transparent text hides its tagged parts";
}

TEST_F(RenderTest, RectMaskClipsChildrenToItsRectangle) {
  SceneObject* mask = Child("mask", {32, 32});
  mask->AddComponent<RectMask2D>();
  AddImage("wide", {64, 16}, {1, 1, 1, 1}, {0, 0}, mask);
  const FrameBuffer& fb = Frame();
  EXPECT_EQ(Pixel(fb, 32, 32), glm::ivec4(255, 255, 255, 255));
  EXPECT_EQ(Pixel(fb, 17, 32), glm::ivec4(255, 255, 255, 255));
  EXPECT_EQ(Pixel(fb, 14, 32), glm::ivec4(0, 0, 0, 255));
  EXPECT_EQ(Pixel(fb, 50, 32), glm::ivec4(0, 0, 0, 255));
}

}  // namespace

namespace {

TEST_F(RenderTest, CameraCanvasAndSpritesDrawThroughTheCameraInDepthOrder) {
  SceneObject* camObject = engine_.scene().Create("cam");
  auto* cam = camObject->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 1;  // the 64-pixel screen is two units high
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 1, 0};
  // A sprite half a unit wide at the centre, and a red one in front of it (higher order).
  auto white = Sprite::Create(Solid(50, 50, {1, 1, 1, 1}), Rect(0, 0, 50, 50), {0.5f, 0.5f});
  SceneObject* back = engine_.scene().Create("back");
  back->transform()->SetPosition({0, 0, 5});
  back->AddComponent<SpriteRenderer>()->SetSprite(white);
  SceneObject* front = engine_.scene().Create("front");
  front->transform()->SetPosition({0.25f, 0, 5});
  auto* sr = front->AddComponent<SpriteRenderer>();
  sr->SetSprite(white);
  sr->color = {1, 0, 0, 1};
  sr->sortingOrder = 1;
  // The canvas renders through the camera: an image in its lower-left corner.
  canvas_->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas_->SetWorldCamera(cam);
  canvas_->SetPlaneDistance(10);
  Image* corner = AddImage("corner", {8, 8}, {0, 1, 0, 1});
  auto* rt = corner->rectTransform();
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetAnchoredPosition({4, 4});
  const FrameBuffer& fb = Frame();
  EXPECT_EQ(Pixel(fb, 2, 2), glm::ivec4(0, 0, 255, 255));        // the camera's background
  EXPECT_EQ(Pixel(fb, 26, 32), glm::ivec4(255, 255, 255, 255));  // the back sprite's left half
  EXPECT_EQ(Pixel(fb, 36, 32), glm::ivec4(255, 0, 0, 255));      // the front sprite over it
  EXPECT_EQ(Pixel(fb, 3, 60), glm::ivec4(0, 255, 0, 255));       // the canvas image
}

}  // namespace

namespace {

TEST_F(RenderTest, ScreenCaptureIsTheFinishedFrame) {
  AddImage("red", {32, 32}, {1, 0, 0, 1});
  Frame();
  std::string error;
  auto jpeg = Texture2D::FromImageBytes(CaptureScreenJpeg(), "capture", &error);
  ASSERT_TRUE(jpeg) << error;
  glm::vec4 centre = jpeg->GetPixel(32, 32), corner = jpeg->GetPixel(2, 2);
  EXPECT_GT(centre.r, 0.9f);
  EXPECT_LT(centre.g, 0.1f);
  EXPECT_LT(corner.r, 0.1f);
  // A PNG of it, and a clear refusal for a folder that is not there.
  testing_support::TempDir dir;
  EXPECT_TRUE(SaveScreenPng(dir / "shot.png", &error)) << error;
  EXPECT_FALSE(SaveScreenPng(dir / "missing/shot.png", &error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

// Headless, a frame is put down when it is read: one nobody reads is never drawn, one read
// later (even after a texture it drew changed, until the next frame's late updates) is the
// picture it was.
TEST_F(RenderTest, HeadlessFramesAreDrawnWhenRead) {
  EXPECT_EQ(Pixel(ScreenFrameBuffer(), 5, 5), glm::ivec4(0, 0, 0, 255)) << "before any frame: opaque black";
  auto tex = Solid(4, 4, {1, 0, 0, 1});
  auto* raw = Child("raw", {32, 32})->AddComponent<RawImage>();
  raw->SetTexture(tex);
  EXPECT_EQ(Pixel(Frame(), 32, 32), glm::ivec4(255, 0, 0, 255));
  // Changed between frames, as a script or a test does: the last frame still shows red.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, {0, 0, 1, 1});
  engine_.Step(1.0f / 60);  // blue, not read
  EXPECT_EQ(Pixel(ScreenDrawTarget(), 32, 32), glm::ivec4(255, 0, 0, 255)) << "an unread frame is not drawn";
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, {0, 1, 0, 1});
  EXPECT_EQ(Pixel(ScreenFrameBuffer(), 32, 32), glm::ivec4(0, 0, 255, 255)) << "the frame as it was drawn";
  EXPECT_EQ(Pixel(Frame(), 32, 32), glm::ivec4(0, 255, 0, 255));
  raw->SetTexture(Solid(4, 4, {1, 1, 1, 1}));
  engine_.Step(1.0f / 60);
  engine_.Step(1.0f / 60);  // the frame before is dropped unread
  EXPECT_EQ(Pixel(ScreenFrameBuffer(), 32, 32), glm::ivec4(255, 255, 255, 255));
}

TEST_F(RenderTest, TexturesUploadOnceAndGoWithTheirAsset) {
  auto tex = Solid(4, 4, {0, 1, 0, 1});
  auto* raw = Child("raw", {16, 16})->AddComponent<RawImage>();
  raw->SetTexture(tex);
  Frame();
  ASSERT_NE(RenderSystem::Device(), nullptr);
  EXPECT_EQ(RenderSystem::Device()->textureCount(), 1u);
  tex->SetPixel(0, 0, {1, 1, 1, 1});  // a change uploads the same texture again
  Frame();
  EXPECT_EQ(RenderSystem::Device()->textureCount(), 1u);
  raw->SetTexture(nullptr);
  tex.reset();
  engine_.StepFrames(60, 1.0f / 60);
  EXPECT_EQ(RenderSystem::Device()->textureCount(), 0u);
}

TEST_F(RenderTest, BadInputNeverStopsTheFrame) {
  LogCapture capture;
  // A texture larger than the renderer takes is refused once, with its name; the rest draws.
  auto huge = std::make_shared<Texture2D>(
      RenderDevice::CreateSoftware(ScreenFrameBuffer(), nullptr)->maxTextureSize() + 1, 2, "huge");
  Child("huge", {16, 16})->AddComponent<RawImage>()->SetTexture(huge);
  AddImage("green", {8, 8}, {0, 1, 0, 1}, {20, 20});
  // A sprite outside its texture is no sprite; zero-sized and negative rectangles draw nothing.
  EXPECT_EQ(Sprite::Create(Solid(4, 4, {1, 1, 1, 1}), Rect(2, 2, 8, 8), {0.5f, 0.5f}), nullptr);
  AddImage("empty", {0, 0}, {1, 1, 1, 1});
  AddImage("negative", {-10, 5}, {1, 1, 1, 1})->SetType(Image::Type::Tiled);
  Image* tiny = AddImage("tiled", {60, 60}, {1, 1, 1, 1}, {-100, -100});
  tiny->SetSprite(Sprite::Create(Solid(1, 1, {1, 1, 1, 1}), Rect(0, 0, 1, 1), {0.5f, 0.5f}, 10000));
  tiny->SetType(Image::Type::Tiled);
  const FrameBuffer& fb = Frame();
  Frame();
  EXPECT_EQ(Pixel(fb, 52, 12), glm::ivec4(0, 255, 0, 255));
  EXPECT_EQ(capture.Count("texture 'huge' is"), 1u);
  EXPECT_LE(tiny->mesh().currentVertCount(), 4 * 4096 + 4 * 200);
}

TEST(RenderScreenTest, AZeroSizedScreenStillRuns) {
  EngineOptions o;
  o.platform.screenWidth = 0;
  o.platform.screenHeight = 0;
  Engine engine(o);
  SceneObject* c = engine.scene().Create("Canvas", std::make_unique<RectTransform>());
  c->AddComponent<Canvas>();
  SceneObject* img = engine.scene().Create("img", std::make_unique<RectTransform>());
  img->transform()->SetParent(c->transform(), false);
  img->AddComponent<Image>();
  engine.StepFrames(3, 1.0f / 60);
  int w = 0, h = 0;
  EXPECT_EQ(ReadScreenRgb(w, h).size(), 3u);  // one black pixel
}

}  // namespace
