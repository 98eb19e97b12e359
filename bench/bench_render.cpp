// The renderer's frame on the headless software path at 1280x720: 200 images (a third
// sliced, a third filled) and 2,000 glyphs of mixed Chinese and Latin text, beside the same
// frame with nothing drawn (the engine's own frame and the screen clear), and text layout of
// 10,000 Chinese characters with wrapping over a cold and a warm glyph atlas, and a line of
// nothing but '<' (10,000 and 100,000 of them) laid out and typed in: both grow with the
// line's length, not its square. The cold layout runs beside its anchor in the same run: a
// plain FreeType program rendering the same glyphs into an atlas of its own and laying out the
// same lines (goal: within 1.2x).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/anchor_ratios.h"
#include "engine/content/font.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/screen_capture.h"
#include "engine/tween/text_typing.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"

namespace {

using namespace engine;

std::shared_ptr<const std::string> FontBytes() {
  static auto bytes = [] {
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

std::shared_ptr<Font> NewFont() { return Font::FromBytes(FontBytes(), "msyh", 24, nullptr); }

// Common Chinese characters (the first block of the unified ideographs' frequent range).
std::string ChineseText(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0x4E00, 0x4E00 + 3000);
  std::string s;
  for (int i = 0; i < count; ++i) {
    char32_t c = static_cast<char32_t>(pick(rng));
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

EngineOptions Screen() {
  EngineOptions o;
  o.platform.screenWidth = 1280;
  o.platform.screenHeight = 720;
  return o;
}

RectTransform* Place(SceneObject* o, SceneObject* parent, glm::vec2 pos, glm::vec2 size) {
  o->transform()->SetParent(parent->transform(), false);
  auto* rt = static_cast<RectTransform*>(o->transform());
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return rt;
}

struct Scene200x2000 {
  std::shared_ptr<Font> font = NewFont();
  std::shared_ptr<Sprite> sprite;
  SceneObject* root = nullptr;

  // parts: 1 the images, 2 the texts.
  Scene200x2000(Engine& e, int parts) {
    root = e.scene().Create("Canvas", std::make_unique<RectTransform>());
    root->AddComponent<Canvas>();
    auto tex = std::make_shared<Texture2D>(64, 64, "atlas");
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, {x / 64.0f, y / 64.0f, 0.5f, 1.0f});
    sprite = Sprite::Create(tex, Rect(0, 0, 64, 64), {0.5f, 0.5f});
    sprite->SetBorder({12, 12, 12, 12});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-600, 600), y(-330, 330), s(40, 160);
    for (int i = 0; i < ((parts & 1) ? 200 : 0); ++i) {
      SceneObject* o = e.scene().Create("img", std::make_unique<RectTransform>());
      Place(o, root, {x(rng), y(rng)}, {s(rng), s(rng)});
      auto* img = o->AddComponent<Image>();
      img->SetSprite(sprite);
      if (i % 3 == 1) img->SetType(Image::Type::Sliced);
      if (i % 3 == 2) {
        img->SetType(Image::Type::Filled);
        img->SetFillMethod(i % 2 ? Image::FillMethod::Radial360 : Image::FillMethod::Horizontal);
        img->SetFillAmount(0.7f);
      }
    }
    // 20 texts of 100 visible glyphs: 60 Chinese characters and 40 Latin letters each.
    for (int i = 0; i < ((parts & 2) ? 20 : 0); ++i) {
      SceneObject* o = e.scene().Create("text", std::make_unique<RectTransform>());
      Place(o, root, {0, 330.0f - 33.0f * i}, {1200, 32});
      auto* t = o->AddComponent<Text>();
      t->SetFont(font);
      t->SetFontSize(20);
      t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
      t->SetText(ChineseText(60, 100 + i) + "abcdefghijABCDEFGHIJabcdefghijABCDEFGHIJ");
    }
  }
};

void Frame(benchmark::State& state, int parts) {
  Engine e(Screen());
  Scene200x2000 scene(e, parts);
  e.Step(1.0f / 60);  // first frame: meshes, glyphs and textures made
  // Each frame read, as a window shows it: headless, nothing is drawn that nobody reads.
  for (auto _ : state) {
    e.Step(1.0f / 60);
    benchmark::DoNotOptimize(ScreenFrameBuffer().rgba.data());
  }
}

void BM_Frame_200Images_2000Glyphs(benchmark::State& state) { Frame(state, 3); }
BENCHMARK(BM_Frame_200Images_2000Glyphs)->Unit(benchmark::kMillisecond);

// The two halves alone, to see where the time goes.
void BM_Frame_200ImagesOnly(benchmark::State& state) { Frame(state, 1); }
BENCHMARK(BM_Frame_200ImagesOnly)->Unit(benchmark::kMillisecond);
void BM_Frame_2000GlyphsOnly(benchmark::State& state) { Frame(state, 2); }
BENCHMARK(BM_Frame_2000GlyphsOnly)->Unit(benchmark::kMillisecond);

void BM_Frame_NothingDrawn(benchmark::State& state) { Frame(state, 0); }
BENCHMARK(BM_Frame_NothingDrawn)->Unit(benchmark::kMillisecond);

TextGenerationSettings Wrapped(std::shared_ptr<Font> font) {
  TextGenerationSettings s;
  s.font = std::move(font);
  s.fontSize = 24;
  s.generationExtents = {1000, 100000};
  s.verticalOverflow = VerticalWrapMode::Overflow;
  return s;
}

void BM_Layout_10kChinese_Cold(benchmark::State& state) {
  const std::string text = ChineseText(10000, 1);
  for (auto _ : state) {
    state.PauseTiming();
    auto font = NewFont();  // a fresh font: no metrics, no atlas
    TextGenerator g;
    state.ResumeTiming();
    g.Populate(text, Wrapped(font));
    benchmark::DoNotOptimize(g.quadCount());
  }
}
BENCHMARK(BM_Layout_10kChinese_Cold)->Unit(benchmark::kMillisecond);

// The anchor: what a program written straight against FreeType does for the same text at the
// same size: each new character loaded and rendered once, its coverage copied into an 8-bit
// atlas (shelves, 1 pixel apart, as ours), and the lines broken at the same width, a quad per
// glyph. A fresh face and atlas each time, as ours gets a fresh font.
void BM_Layout_10kChinese_Cold_FreeType(benchmark::State& state) {
  const std::u32string text = Font::DecodeUtf8(ChineseText(10000, 1));
  const auto bytes = FontBytes();
  struct Glyph {
    int advance, left, top, width, height, x, y;
  };
  struct Quad {
    float x, y, w, h, u0, v0, u1, v1;
  };
  for (auto _ : state) {
    state.PauseTiming();
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&lib);
    FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes->data()), static_cast<FT_Long>(bytes->size()), 0,
                       &face);
    state.ResumeTiming();
    FT_Set_Pixel_Sizes(face, 0, 24);
    constexpr int kAtlas = 2048;
    std::vector<uint8_t> atlas(static_cast<size_t>(kAtlas) * kAtlas);
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<Quad> quads;
    quads.reserve(text.size());
    int shelfX = 0, shelfY = 0, shelfH = 0;
    float penX = 0, penY = 0;
    const float lineHeight = static_cast<float>((face->size->metrics.height + 32) >> 6);
    for (char32_t ch : text) {
      auto [it, fresh] = glyphs.try_emplace(ch);
      Glyph& g = it->second;
      if (fresh) {
        FT_Load_Char(face, ch, FT_LOAD_RENDER);
        const FT_GlyphSlot s = face->glyph;
        const FT_Bitmap& bm = s->bitmap;
        g = {static_cast<int>((s->advance.x + 32) >> 6),
             s->bitmap_left,
             s->bitmap_top,
             static_cast<int>(bm.width),
             static_cast<int>(bm.rows),
             0,
             0};
        if (shelfX + g.width + 1 > kAtlas) shelfX = 0, shelfY += shelfH, shelfH = 0;
        g.x = shelfX + 1;
        g.y = shelfY + 1;
        for (int row = 0; row < g.height; ++row)
          std::copy_n(bm.buffer + row * bm.pitch, g.width,
                      atlas.data() + static_cast<size_t>(g.y + row) * kAtlas + g.x);
        shelfX += g.width + 1;
        shelfH = std::max(shelfH, g.height + 1);
      }
      if (penX + static_cast<float>(g.advance) > 1000) penX = 0, penY += lineHeight;
      const float inv = 1.0f / kAtlas;
      quads.push_back({penX + static_cast<float>(g.left), penY - static_cast<float>(g.top), static_cast<float>(g.width),
                       static_cast<float>(g.height), static_cast<float>(g.x) * inv, static_cast<float>(g.y) * inv,
                       static_cast<float>(g.x + g.width) * inv, static_cast<float>(g.y + g.height) * inv});
      penX += static_cast<float>(g.advance);
    }
    benchmark::DoNotOptimize(quads.data());
    benchmark::DoNotOptimize(atlas.data());
    state.PauseTiming();
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Layout_10kChinese_Cold_FreeType)->Unit(benchmark::kMillisecond);

void BM_Layout_10kChinese_Warm(benchmark::State& state) {
  const std::string text = ChineseText(10000, 1);
  auto font = NewFont();
  TextGenerator g;
  g.Populate(text, Wrapped(font));
  for (auto _ : state) {
    g.Populate(text, Wrapped(font));
    benchmark::DoNotOptimize(g.quadCount());
  }
  state.counters["quads"] = g.quadCount();
  state.counters["lines"] = g.lineCount();
}
BENCHMARK(BM_Layout_10kChinese_Warm)->Unit(benchmark::kMillisecond);

// A hostile chat line: every '<' opens a tag that never closes.
void BM_Layout_OpenAngleLine(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), '<');
  auto font = NewFont();
  TextGenerator g;
  for (auto _ : state) {
    g.Populate(text, Wrapped(font));
    benchmark::DoNotOptimize(g.quadCount());
  }
}
BENCHMARK(BM_Layout_OpenAngleLine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Typing_OpenAngleLine(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), '<');
  for (auto _ : state) {
    TextTyping typing(text, true);
    benchmark::DoNotOptimize(typing.typedLength());
  }
}
BENCHMARK(BM_Typing_OpenAngleLine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv,
                                      {{"BM_Layout_10kChinese_Cold", "BM_Layout_10kChinese_Cold_FreeType", "<= 1.2x"}});
}
