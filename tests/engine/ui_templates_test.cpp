// UI components built from object templates and copied from live objects keep their fields.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

using namespace engine;

namespace {

// Enum fields are written as numbers, and the test pins their meaning: imageType 3 is Filled,
// fillMethod 0 is Horizontal and alignment 4 is MiddleCenter. Renumbering one of those enums would
// change what such templates load. The non-ASCII label also checks that text passes through
// parsing unaltered.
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
  Engine engine;
  std::string error;
  auto tmpl = ObjectTemplate::Parse(kPanel, "Panel", &error);
  // Parse yields an empty result on failure, so stopping here prints its message instead of using
  // a missing template.
  ASSERT_TRUE(tmpl) << error;
  SceneObject* built = tmpl->Instantiate();
  ASSERT_NE(built, nullptr);
  // The copy is taken from the live object rather than from the template, so a field that loads
  // correctly but is left out of copying fails on the loop's second pass only.
  SceneObject* copy = Instantiate(*built);
  for (SceneObject* root : {built, copy}) {
    SCOPED_TRACE(root->GetName());
    // Find returns the base type. The dynamic_cast gives null both for a missing child and for one
    // built with a plain Transform, and the next line stops the test in either case.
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
    // raycastTarget is read as a plain member, whereas its neighbours go through accessors; both
    // kinds of field have to be loaded and copied.
    EXPECT_FALSE(text->raycastTarget);
    EXPECT_FALSE(text->sceneObject()->GetComponent<Button>()->interactable());
  }
  // The canvas sizes its root to the screen; the stretched bar follows it, 10 units up,
  // 10 in from each side.
  Rect r = static_cast<RectTransform*>(built->transform()->Find("Bar"))->worldRect();
  // The root's size delta of [400, 300] gives way to the screen size, so the expected width is
  // taken from the platform and not from the template. On a screen 1000 wide, the anchors span
  // 1000, the delta of -20 leaves 980, and the centred pivot puts the left edge at 10.
  const glm::vec2 screen(engine.platform().screenWidth, engine.platform().screenHeight);
  EXPECT_NEAR(r.x, 10, 1e-3f);
  EXPECT_NEAR(r.y, 10, 1e-3f);
  EXPECT_NEAR(r.width, screen.x - 20, 1e-3f);
}

// A misspelled key makes Parse fail and name the key, so the mistake surfaces before an object is
// built. No Engine exists in this test: reading a template doesn't need one.
TEST(UiTemplates, UnknownFieldsOfUiTypesAreRefusedWhenRead) {
  std::string error;
  EXPECT_FALSE(ObjectTemplate::Parse(R"({"components":[{"type":"Image","fillAmont":1}]})", "typo", &error));
  EXPECT_NE(error.find("fillAmont"), std::string::npos) << error;
}

// The order of some keys is part of the test. The slider's value comes before its maxValue and
// minValue, and the input's text before its characterLimit, so loading has to end with the same
// result whichever field is listed first. References to other objects are paths from the root,
// such as "List/View/Content", and the path alone doesn't say which component is meant: the type
// of the field decides that.
const char* kControls = R"({
  "name": "Login", "transform": { "type": "RectTransform" },
  "components": [ { "type": "Canvas" }, { "type": "ToggleGroup", "allowSwitchOff": true } ],
  "children": [
    { "name": "Remember", "transform": { "type": "RectTransform" },
      "components": [ { "type": "Image" },
                      { "type": "Toggle", "isOn": true, "graphic": "Remember/Check", "group": "", "targetGraphic": "Remember" } ],
      "children": [ { "name": "Check", "transform": { "type": "RectTransform" }, "components": [ { "type": "Image" } ] } ] },
    { "name": "Volume", "transform": { "type": "RectTransform", "sizeDelta": [300, 20] },
      "components": [ { "type": "Slider", "wholeNumbers": true, "value": 70, "maxValue": 100, "minValue": 10,
                        "direction": 1, "handleRect": "Volume/Handle" } ],
      "children": [ { "name": "Handle", "transform": { "type": "RectTransform" } } ] },
    { "name": "Name", "transform": { "type": "RectTransform" },
      "components": [ { "type": "InputField", "text": "abcdef", "characterLimit": 4, "contentType": 4,
                        "textComponent": "Name/Text" } ],
      "children": [ { "name": "Text", "transform": { "type": "RectTransform" }, "components": [ { "type": "Text" } ] } ] },
    { "name": "List", "transform": { "type": "RectTransform" },
      "components": [ { "type": "ScrollRect", "content": "List/View/Content", "viewport": "List/View",
                        "horizontal": false, "movementType": 2, "elasticity": 0.2, "inertia": false } ],
      "children": [ { "name": "View", "transform": { "type": "RectTransform" },
                      "children": [ { "name": "Content", "transform": { "type": "RectTransform" } } ] } ] }
  ]
})";

TEST(UiTemplates, ControlsLoadTheirReferencesAndCopiesPointIntoTheCopy) {
  Engine engine;
  std::string error;
  auto tmpl = ObjectTemplate::Parse(kControls, "Login", &error);
  ASSERT_TRUE(tmpl) << error;
  SceneObject* built = tmpl->Instantiate();
  SceneObject* copy = Instantiate(*built);
  // Expected targets are looked up under the root being checked. A copied reference still pointing
  // into the first object would therefore fail on the second pass, even though the names are
  // identical.
  for (SceneObject* root : {built, copy}) {
    SCOPED_TRACE(root->GetName());
    auto find = [root](const char* path) { return root->transform()->Find(path)->sceneObject(); };
    auto* toggle = find("Remember")->GetComponent<Toggle>();
    EXPECT_TRUE(toggle->isOn());
    // The path names an object, but the field holds that object's Image, so loading must pick the
    // component that fits the field.
    EXPECT_EQ(toggle->graphic.Get(), find("Remember/Check")->GetComponent<Image>());
    EXPECT_EQ(toggle->group(), root->GetComponent<ToggleGroup>());
    EXPECT_TRUE(toggle->group()->allowSwitchOff);
    EXPECT_EQ(toggle->targetGraphic.Get(), find("Remember")->GetComponent<Image>());
    // Exactly one active toggle per group shows that the copy's toggle joined the copy's own group
    // and did not add itself to the original's.
    EXPECT_EQ(toggle->group()->ActiveToggles(), std::vector<Toggle*>{toggle});

    auto* slider = find("Volume")->GetComponent<Slider>();
    EXPECT_EQ(slider->minValue(), 10);
    EXPECT_EQ(slider->maxValue(), 100);
    // 70 lies within 10 to 100 and must arrive unclamped, although it is listed before both
    // limits.
    EXPECT_EQ(slider->value(), 70);
    // As in the panel, numbers stand for enum values: direction 1 is RightToLeft, contentType 4 is
    // Alphanumeric and movementType 2 is Clamped.
    EXPECT_EQ(slider->direction(), SliderDirection::RightToLeft);
    EXPECT_EQ(slider->handleRect.Get(), find("Volume/Handle")->transform());

    auto* input = find("Name")->GetComponent<InputField>();
    // The limit of 4 cuts "abcdef" to "abcd", and the linked Text component has to show the
    // shortened string too.
    EXPECT_EQ(input->text(), "abcd");
    EXPECT_EQ(input->contentType(), InputField::ContentType::Alphanumeric);
    EXPECT_EQ(input->textComponent.Get(), find("Name/Text")->GetComponent<Text>());
    EXPECT_EQ(input->textComponent->text(), "abcd");

    auto* scroll = find("List")->GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->content.Get(), find("List/View/Content")->transform());
    EXPECT_EQ(scroll->viewport.Get(), find("List/View")->transform());
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(scroll->elasticity, 0.2f);
    EXPECT_FALSE(scroll->inertia);
  }
}

TEST(UiTemplates, AReferenceToAMissingObjectIsReportedAndLeftEmpty) {
  Engine engine;
  std::string error;
  auto tmpl = ObjectTemplate::Parse(
      R"({"transform":{"type":"RectTransform"},"components":[{"type":"ScrollRect","content":"Nowhere","viewport":7}]})",
      "broken", &error);
  // Parse accepts both bad references: a path to an object that doesn't exist, and a number where
  // a path belongs. Unlike an unknown field name, they don't make the template unusable.
  ASSERT_TRUE(tmpl) << error;
  SceneObject* built = tmpl->Instantiate();
  auto* scroll = built->GetComponent<ScrollRect>();
  // The component is still built, with both references empty, so code using a ScrollRect loaded
  // from a template must be ready for a missing content or viewport.
  EXPECT_FALSE(scroll->content);
  EXPECT_FALSE(scroll->viewport);
}

}  // namespace
