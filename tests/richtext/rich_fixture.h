#pragma once
// A screen of 800 x 600 with an overlay canvas (world x, y are screen pixels) and an event
// system; texts in the demo's font; sprites fetched through a recorder that answers with a
// small sprite of the asked name (or none for names starting with "missing").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/font.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "richtext/sprite_source.h"
#include "richtext/text_geometry.h"
#include "support/test_dirs.h"

namespace richtext_test {

inline std::shared_ptr<engine::Font> TestFont() {
  static auto font = engine::Font::FromBytes(
      std::make_shared<const std::string>(testing_support::ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")),
      "msyh", 16, nullptr);
  return font;
}

class RichFixture : public ::testing::Test {
 protected:
  explicit RichFixture(int screenWidth = 800) : engine(Options(screenWidth)) {
    events = engine.scene().Create("EventSystem")->AddComponent<engine::EventSystem>();
    canvas = engine.scene().Create("Canvas", std::make_unique<engine::RectTransform>())->AddComponent<engine::Canvas>();
    richtext::SetSpriteLoader([this](const std::string& bundle, const std::string& name, auto done) {
      loads.push_back(bundle + "/" + name);
      if (name.rfind("missing", 0) == 0) return done(nullptr);
      auto sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4, name), engine::Rect(0, 0, 4, 4),
                                           {0.5f, 0.5f});
      sprite->SetName(name);
      done(sprite);
    });
  }
  ~RichFixture() override { richtext::SetSpriteLoader({}); }

  static engine::EngineOptions Options(int screenWidth) {
    engine::EngineOptions o;
    o.platform.screenWidth = screenWidth;
    o.platform.screenHeight = 600;
    return o;
  }

  // A text of that size centred at (400, 300), upper-left aligned, 16 pixels.
  template <class T>
  T* MakeText(glm::vec2 size, engine::TextAnchor anchor = engine::TextAnchor::UpperLeft) {
    engine::SceneObject* o =
        engine.scene().Create("Line", std::make_unique<engine::RectTransform>(), canvas->transform());
    o->SetLayer(5);
    auto* rt = static_cast<engine::RectTransform*>(o->transform());
    rt->SetSizeDelta(size);
    rt->SetPosition({400, 300, 0});
    T* t = o->AddComponent<T>();
    t->SetFont(TestFont());
    t->SetFontSize(16);
    t->SetAlignment(anchor);
    return t;
  }

  void Frame(float dt = 1.0f / 60) { engine.Step(dt); }

  // The screen point at the middle of character c's quad (the text must have been laid out).
  static glm::vec2 CentreOf(engine::Text& t, int c) {
    const engine::VertexHelper& mesh = t.mesh();
    int a = richtext::QuadVertexOf(t.currentLayout(), mesh, c);
    EXPECT_GE(a, 0) << "character " << c << " draws nothing";
    if (a < 0) return {-1, -1};
    glm::vec3 lo = mesh.vertices()[a].position, hi = mesh.vertices()[a + 2].position;
    glm::vec3 w = t.transform()->TransformPoint((lo + hi) * 0.5f);
    return {w.x, w.y};
  }
  static glm::vec2 Screen(engine::Text& t, glm::vec2 local) {
    glm::vec3 w = t.transform()->TransformPoint({local, 0});
    return {w.x, w.y};
  }

  void Tap(glm::vec2 p) {
    events->PointerDown(p);
    events->PointerUp(p);
  }

  engine::Engine engine;
  engine::EventSystem* events = nullptr;
  engine::Canvas* canvas = nullptr;
  std::vector<std::string> loads;  // "bundle/name" per sprite asked for
};

}  // namespace richtext_test
