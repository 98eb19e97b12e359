// A chat list of 200 lines, each with two links and two pictures, one line changed per
// frame: the frame (layout and mesh rebuilds included) with chat link texts beside the same
// frame with plain texts given the same strings, and with plain texts given what the chat
// text lays out (the same glyphs without the markup work). The goal: within twice the plain text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/font.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "richtext/chat_link_text.h"
#include "richtext/sprite_source.h"
#include "richtext/text_access.h"

namespace {

std::shared_ptr<engine::Font> TheFont() {
  static auto font = [] {
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    auto bytes =
        std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return engine::Font::FromBytes(bytes, "msyh", 24, nullptr);
  }();
  return font;
}

std::string LineText(int i, int version) {
  return "玩家" + std::to_string(i) + "：去 <a href=shop_" + std::to_string(version) +
         ">商店看看</a> 或者 <a href=guild>加入公会</a> " +
         "[quad name=emoji_01 size=24 width=1 id=1][-] 拿到 <quad name=Gear_sword size=24 width=1 id=1/> 第" +
         std::to_string(version) + "次";
}

// What the chat text lays out for LineText: the links as coloured text, the bracket picture
// as a quad tag (a plain text given it draws the same glyphs and placeholders).
std::string LineOutput(int i, int version) {
  return "玩家" + std::to_string(i) + "：去 <color=blue>商店看看</color> 或者 <color=blue>加入公会</color> " +
         "<quad name=emoji_01 size=24 width=1 id=1/> 拿到 <quad name=Gear_sword size=24 width=1 id=1/> 第" +
         std::to_string(version) + "次";
}

template <class T, std::string (*Line)(int, int) = LineText>
void ChatList(benchmark::State& state) {
  auto sprite =
      engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4, "s"), engine::Rect(0, 0, 4, 4), {0.5f, 0.5f});
  richtext::SetSpriteLoader([sprite](const std::string&, const std::string&, auto done) { done(sprite); });
  engine::EngineOptions o;
  o.platform.screenWidth = 1080;
  o.platform.screenHeight = 2160;
  engine::Engine engine(o);
  engine::SceneObject* canvas = engine.scene().Create("Canvas", std::make_unique<engine::RectTransform>());
  canvas->AddComponent<engine::Canvas>();
  std::vector<T*> lines;
  for (int i = 0; i < 200; ++i) {
    engine::SceneObject* line =
        engine.scene().Create("Line", std::make_unique<engine::RectTransform>(), canvas->transform());
    auto* rt = static_cast<engine::RectTransform*>(line->transform());
    rt->SetSizeDelta({1000, 80});
    rt->SetAnchoredPosition({0, 1000.0f - static_cast<float>(i) * 10});
    T* t = line->AddComponent<T>();
    t->SetFont(TheFont());
    t->SetFontSize(24);
    richtext::SetTextOf(*t, Line(i, 0));
    lines.push_back(t);
  }
  for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    richtext::SetTextOf(*lines[static_cast<size_t>(frame % 200)], Line(frame % 200, frame));
    engine.Step(1.0f / 60);
  }
  state.SetLabel("one of 200 lines changed per frame");
  richtext::SetSpriteLoader({});
}

void PlainTextList(benchmark::State& s) { ChatList<engine::Text>(s); }
void ChatLinkTextList(benchmark::State& s) { ChatList<richtext::ChatLinkText>(s); }
// Plain texts given the chat text's laid-out strings: the same glyphs, no markup work.
void PlainTextOfTheOutput(benchmark::State& s) { ChatList<engine::Text, LineOutput>(s); }
BENCHMARK(PlainTextList)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainTextOfTheOutput)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChatLinkTextList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
