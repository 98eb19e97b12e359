// UI components built from object templates and copied from live objects keep their fields.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"

using namespace engine;

namespace {

const char* kPanel = R"({
  "name": "Panel", "layer": "UI",
  "transform": { "type": "RectTransform", "sizeDelta": [400, 300] },
  "components": [ { "type": "Canvas" } ],
  "children": [
    { "name": "Bar",
      "transform": { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                     "sizeDelta": [-20, 30], "anchoredPosition": [0, 10] },
      "components": [ { "type": "Image", "imageType": 3, "fillMethod": 0, "fillAmount": 0.25, "color": [1, 0, 0, 1] } ] },
    { "name": "Label",
      "transform": { "type": "RectTransform", "sizeDelta": [200, 40] },
      "components": [ { "type": "Text", "text": "正在检查更新！", "fontSize": 28, "alignment": 4,
                        "supportRichText": false, "raycastTarget": false },
                      { "type": "Button", "interactable": false } ] }
  ]
})";

TEST(UiTemplates, FieldsLoadFromTemplatesAndSurviveCopies) {
  RegisterUiComponents();
  Engine engine;
  std::string error;
  auto tmpl = ObjectTemplate::Parse(kPanel, "Panel", &error);
  ASSERT_TRUE(tmpl) << error;
  SceneObject* built = tmpl->Instantiate();
  ASSERT_NE(built, nullptr);
  SceneObject* copy = Instantiate(*built);
  for (SceneObject* root : {built, copy}) {
    SCOPED_TRACE(root->GetName());
    auto* bar = dynamic_cast<RectTransform*>(root->transform()->Find("Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->anchorMax(), glm::vec2(1, 0));
    EXPECT_EQ(bar->sizeDelta(), glm::vec2(-20, 30));
    EXPECT_EQ(bar->anchoredPosition(), glm::vec2(0, 10));
    auto* image = bar->sceneObject()->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_EQ(image->fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    EXPECT_EQ(image->color(), glm::vec4(1, 0, 0, 1));

    auto* text = root->transform()->Find("Label")->sceneObject()->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "正在检查更新！");
    EXPECT_EQ(text->fontSize(), 28);
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
    EXPECT_FALSE(text->supportRichText());
    EXPECT_FALSE(text->raycastTarget);
    EXPECT_FALSE(text->sceneObject()->GetComponent<Button>()->interactable());
  }
  // The canvas sizes its root to the screen; the stretched bar follows it, 10 units up,
  // 10 in from each side.
  Rect r = static_cast<RectTransform*>(built->transform()->Find("Bar"))->worldRect();
  const glm::vec2 screen(engine.platform().screenWidth, engine.platform().screenHeight);
  EXPECT_NEAR(r.x, 10, 1e-3f);
  EXPECT_NEAR(r.y, 10, 1e-3f);
  EXPECT_NEAR(r.width, screen.x - 20, 1e-3f);
}

TEST(UiTemplates, UnknownFieldsOfUiTypesAreRefusedWhenRead) {
  RegisterUiComponents();
  std::string error;
  EXPECT_FALSE(ObjectTemplate::Parse(R"({"components":[{"type":"Image","fillAmont":1}]})", "typo", &error));
  EXPECT_NE(error.find("fillAmont"), std::string::npos) << error;
}

}  // namespace
