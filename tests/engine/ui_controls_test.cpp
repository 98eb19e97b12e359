// Toggles and their groups, sliders, input fields, scroll views and event triggers, driven
// through the event system the way a pointer and a keyboard drive them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/input_caret.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "engine/ui/toggle.h"

using namespace engine;

namespace {

// Common stage for the control tests: an 800 x 600 screen with an event system and an overlay
// canvas without a scaler, so world units are screen pixels. Tests feed pointer events straight to
// the event system and step frames where something needs time. The scene owns the objects; the
// pointers here just refer to them.
class ControlsTest : public ::testing::Test {
 protected:
  ControlsTest() : engine(Options()) {
    events = engine.scene().Create("EventSystem")->AddComponent<EventSystem>();
    canvas = engine.scene().Create("Canvas", std::make_unique<RectTransform>())->AddComponent<Canvas>();
  }
  // Static because it is called in the constructor's initialiser list, before the members after
  // engine have been initialised.
  static EngineOptions Options() {
    EngineOptions o;
    o.platform.screenWidth = 800;
    o.platform.screenHeight = 600;
    return o;
  }
  // A rectangle of that size centred on the screen point, with an image to hit.
  SceneObject* Box(const char* name, Transform* parent, glm::vec2 centre, glm::vec2 size, bool image = true) {
    SceneObject* o =
        engine.scene().Create(name, std::make_unique<RectTransform>(), parent ? parent : canvas->transform());
    Rt(o)->SetSizeDelta(size);
    // This is the world position, whatever the parent, so a box and the pointer that presses it
    // can use the same coordinates.
    Rt(o)->SetPosition({centre.x, centre.y, 0});
    if (image) o->AddComponent<Image>();
    return o;
  }
  // The cast holds because each object passed in was created with a RectTransform, as Box does.
  static RectTransform* Rt(SceneObject* o) { return static_cast<RectTransform*>(o->transform()); }
  // Press and release at one spot with no frame between them, so a click must work without time
  // passing.
  void Click(glm::vec2 p) {
    events->PointerDown(p);
    events->PointerUp(p);
  }
  void Frame() { engine.Step(1.0f / 60); }

  Engine engine;
  EventSystem* events = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(ControlsTest, TogglesFlipOnClickAndAGroupKeepsOneOn) {
  std::vector<std::string> log;
  std::vector<Toggle*> toggles;
  SceneObject* groupObj = Box("group", nullptr, {400, 300}, {600, 100}, false);
  auto* group = groupObj->AddComponent<ToggleGroup>();
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = Box(("t" + std::to_string(i)).c_str(), groupObj->transform(), {200.0f + 200 * i, 300}, {80, 80});
    auto* t = o->AddComponent<Toggle>();
    // The check mark lies over the middle of the toggle, where the clicks land. A press that hits
    // its image has to find its way up to the toggle.
    t->graphic = Box("check", o->transform(), {200.0f + 200 * i, 300}, {20, 20})->GetComponent<Image>();
    // i is captured by value since the loop variable is gone when the listener runs; log outlives
    // the clicks and is captured by reference.
    t->onValueChanged.AddListener([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(t);
  }
  // Alone, a toggle flips both ways and its check mark follows.
  Click({200, 300});
  EXPECT_TRUE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[0]->graphic->enabled());
  Click({200, 300});
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_FALSE(toggles[0]->graphic->enabled());
  EXPECT_EQ(log, (std::vector<std::string>{"0+", "0-"}));
  log.clear();

  // The toggles join the group while they are all off, so there is no conflict to settle at this
  // point.
  for (Toggle* t : toggles) t->SetGroup(group);
  struct Step {
    glm::vec2 at;
    std::vector<std::string> events;
    std::vector<bool> on;
  };
  const std::vector<Step> steps = {
      {{200, 300}, {"0+"}, {true, false, false}},
      {{400, 300}, {"0-", "1+"}, {false, true, false}},
      {{400, 300}, {}, {false, true, false}},  // the one on stays on: switching off is not allowed
  };
  // Each step starts from the state the one before left behind, so their order matters. In the
  // second step "0-" comes before "1+": the old toggle reports going off before the new one
  // reports coming on.
  for (const Step& s : steps) {
    Click(s.at);
    EXPECT_EQ(log, s.events);
    log.clear();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(toggles[i]->isOn(), s.on[i]) << i;
  }
  group->allowSwitchOff = true;
  // Toggle 1 is on, and with switching off allowed its own click now turns it off, leaving none
  // on.
  Click({400, 300});
  EXPECT_FALSE(group->AnyTogglesOn());
  toggles[2]->SetIsOnWithoutNotify(true);
  // The log holds just the "1-" of that click, since SetIsOnWithoutNotify turned toggle 2 on
  // without calling its listener.
  EXPECT_TRUE(log == std::vector<std::string>{"1-"});
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});
  toggles[2]->SetInteractable(false);
  // Switching off is still allowed, so this click would turn toggle 2 off if it were interactable.
  Click({600, 300});
  EXPECT_TRUE(toggles[2]->isOn());
}

TEST_F(ControlsTest, AButtonsStateTintsItsGraphicAndFades) {
  SceneObject* o = Box("b", nullptr, {400, 300}, {100, 60});
  auto* b = o->AddComponent<Button>();
  b->colors.highlightedColor = {0.5f, 1, 1, 1};
  b->colors.pressedColor = {0.2f, 0.2f, 0.2f, 1};
  b->colors.disabledColor = {1, 1, 1, 0.5f};
  // 0.1 s is six frames of 1/60 s. The loops below run seven so that rounding in the frame times
  // cannot leave a fade unfinished.
  b->colors.fadeDuration = 0.1f;
  Graphic* g = o->GetComponent<Image>();
  auto tint = [&] { return g->tint(); };
  Frame();
  EXPECT_EQ(tint(), glm::vec4(1.0f)) << "normal, shown at once";

  events->PointerMove({400, 300});  // the pointer comes over it: the fade starts
  Frame();
  // One frame is a sixth of the fade, so red must lie strictly between the normal 1 and the
  // highlighted 0.5.
  EXPECT_GT(tint().r, 0.5f);
  EXPECT_LT(tint().r, 1.0f);
  for (int i = 0; i < 6; ++i) Frame();
  // With the frame above this makes seven, past the end of the fade, so the colour has to match
  // the target exactly.
  EXPECT_EQ(tint(), glm::vec4(0.5f, 1, 1, 1)) << "highlighted";

  events->PointerDown({400, 300});
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(tint(), glm::vec4(0.2f, 0.2f, 0.2f, 1)) << "pressed";
  events->PointerUp({400, 300});

  b->SetInteractable(false);
  for (int i = 0; i < 7; ++i) Frame();
  // The pointer still rests on the button, so the disabled state has to win over the highlighted
  // one.
  EXPECT_EQ(tint(), glm::vec4(1, 1, 1, 0.5f)) << "disabled";

  // Set before the button is enabled again. With the pointer still over it, a tinting transition
  // would bring back the highlight colour instead of plain white.
  b->transition = Selectable::Transition::None;
  b->SetInteractable(true);
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(tint(), glm::vec4(1.0f)) << "no transition: untinted";
}

// A slider with the usual parts: a fill and a handle, each inside an area as large as the track.
// The areas have no image, so presses land on the fill, the handle or the slider itself. Values
// passed to onValueChanged are collected in seen.
class SliderTest : public ControlsTest {
 protected:
  // A 400-wide slider centred at (400, 300): its track runs from x 200 to 600.
  SliderTest() {
    SceneObject* o = Box("slider", nullptr, {400, 300}, {400, 40});
    slider = o->AddComponent<Slider>();
    SceneObject* fillArea = Box("fillArea", o->transform(), {400, 300}, {400, 40}, false);
    fill = Rt(Box("fill", fillArea->transform(), {400, 300}, {0, 0}));
    SceneObject* handleArea = Box("handleArea", o->transform(), {400, 300}, {400, 40}, false);
    handle = Rt(Box("handle", handleArea->transform(), {400, 300}, {20, 40}));
    // The slider places the fill through its anchors. With the lower anchor at the corner and no
    // extra size, the fill's rectangle is exactly the anchored part: at a quarter of the range it
    // is 0.25 * 400 = 100 wide.
    fill->SetAnchorMin({0, 0});
    fill->SetSizeDelta({0, 0});
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->onValueChanged.AddListener([this](float v) { seen.push_back(v); });
    // The two rectangles are assigned as plain fields, so the slider is asked to lay them out
    // before the tests read any position.
    slider->UpdateVisuals();
  }
  float HandleX() { return handle->position().x; }
  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
  RectTransform* handle = nullptr;
  std::vector<float> seen;
};

TEST_F(SliderTest, PressingTheTrackJumpsDraggingTheHandleKeepsItsGrip) {
  // A range of 0 to 100 over 400 pixels makes 4 pixels per unit. The press at x 300 is 100 pixels
  // along and gives 25; moving 2 pixels more adds 0.5.
  slider->SetMaxValue(100);
  EXPECT_NEAR(HandleX(), 200, 1e-3f);
  events->PointerDown({300, 300});  // a quarter along
  EXPECT_NEAR(slider->value(), 25, 1e-3f);
  EXPECT_NEAR(HandleX(), 300, 1e-3f);
  EXPECT_NEAR(fill->worldRect().width, 100, 1e-3f);
  events->PointerMove({302, 300});  // drags begin at once: no threshold for sliders
  EXPECT_NEAR(slider->value(), 25.5f, 1e-3f);
  events->PointerMove({900, 300});  // beyond the end: clamped
  events->PointerUp({900, 300});
  EXPECT_EQ(slider->value(), 100);
  // One entry for each change: the press, the small move and the clamped move. The release at the
  // same place adds none.
  EXPECT_EQ(seen, (std::vector<float>{25, 25.5f, 100}));

  // Taken by the handle 5 pixels right of its centre: the value does not jump.
  slider->SetValueWithoutNotify(50);
  // This also moves the handle, to x 400, so the next press at 405 lands on it, since it covers
  // 390 to 410.
  seen.clear();
  events->PointerDown({405, 300});
  EXPECT_EQ(slider->value(), 50);
  events->PointerMove({445, 300});
  events->PointerUp({445, 300});
  // 40 pixels at 4 per unit add 10 to the 50. Without the grip being kept, x 445 would give 61.25.
  EXPECT_NEAR(slider->value(), 60, 1e-3f);
  // Just the move reported a change; the press on the handle did not.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SliderTest, LimitsWholeNumbersAndDirections) {
  struct Case {
    SliderDirection direction;
    bool whole;
    glm::vec2 press;
    float value;
  };
  // From -10 to 10 there are 20 pixels per unit. x 250 is 2.5 units from the left end, so -7.5, or
  // 7.5 when the direction is reversed. x 265 gives -6.75, which whole numbers round to -7.
  slider->SetMinValue(-10);
  slider->SetMaxValue(10);
  const std::vector<Case> cases = {
      {SliderDirection::LeftToRight, false, {250, 300}, -7.5f},
      {SliderDirection::RightToLeft, false, {250, 300}, 7.5f},
      {SliderDirection::LeftToRight, true, {265, 300}, -7},
  };
  for (const Case& c : cases) {
    slider->SetDirection(c.direction);
    slider->SetWholeNumbers(c.whole);
    Click(c.press);
    EXPECT_NEAR(slider->value(), c.value, 1e-3f);
  }
  // Far above the limit, so the value is clamped to 10, the far end of the range.
  slider->SetValue(1e9f);
  EXPECT_EQ(slider->value(), 10);
  EXPECT_EQ(slider->normalizedValue(), 1);
  slider->SetMaxValue(5);  // the value follows the new limit and says so
  EXPECT_EQ(slider->value(), 5);
  EXPECT_EQ(seen.back(), 5);
  slider->SetInteractable(false);
  // At the left end of the track this press would give -10 if the slider still reacted.
  Click({200, 300});
  EXPECT_EQ(slider->value(), 5);
}

// An input field with its text label and hint, and helpers that focus it, type and press keys.
// Each reported change and each ended edit is recorded, so tests can check how often the listeners
// ran as well as what the text became.
class InputFieldTest : public ControlsTest {
 protected:
  InputFieldTest() {
    SceneObject* o = Box("input", nullptr, {400, 300}, {300, 40});
    field = o->AddComponent<InputField>();
    label = Box("label", o->transform(), {400, 300}, {300, 40}, false)->AddComponent<Text>();
    // The label and the hint cover the field. With their raycasts off, presses go to the field's
    // own image.
    label->raycastTarget = false;
    hint = Box("hint", o->transform(), {400, 300}, {300, 40}, false)->AddComponent<Text>();
    hint->raycastTarget = false;
    field->textComponent = label;
    field->placeholder = hint;
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
  }
  // The engine goes after this fixture's members; its teardown ends the field's edit.
  ~InputFieldTest() override {
    // The listeners push into changes and ends, which are destroyed before the base class's
    // engine. Without the removal, the end of an edit during teardown would write to vectors that
    // no longer exist.
    field->onValueChanged.RemoveAllListeners();
    field->onEndEdit.RemoveAllListeners();
  }
  // Ends with a frame, so text reported afterwards belongs to a later frame than the click.
  void Focus() {
    Click({400, 300});
    Frame();
  }
  // Reported text is taken in by the step that follows, and reaches the field if it has the focus
  // then. Otherwise it is dropped and does not turn up after a later focus.
  void Type(const std::string& text) {
    Input::ReportText(text);
    Frame();
  }
  // The key is down and up again before the frame runs, so the press has to be remembered and not
  // read from the key's current state.
  void Key(KeyCode k) {
    Input::SetKey(k, true);
    Input::SetKey(k, false);
    Frame();
  }
  InputField* field = nullptr;
  Text* label = nullptr;
  Text* hint = nullptr;
  std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TypingKeysAndTheCaretEditTheFocusedField) {
  Type("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  Focus();
  EXPECT_TRUE(field->isFocused());
  Type("玩家1");
  EXPECT_EQ(field->text(), "玩家1");
  EXPECT_EQ(label->text(), "玩家1");
  EXPECT_FALSE(hint->enabled());
  Key(KeyCode::LeftArrow);
  Key(KeyCode::Backspace);  // removes the character before the caret
  // Left moved the caret between the second character and the 1. Backspace then takes out the
  // whole character, all three of its bytes.
  EXPECT_EQ(field->text(), "玩1");
  Key(KeyCode::Home);
  Type("a");
  EXPECT_EQ(field->text(), "a玩1");
  // The caret counts characters: one, the "a" just typed at the start.
  EXPECT_EQ(field->caretPosition(), 1);
  // Removes the character after the caret, where Backspace takes the one before it.
  Key(KeyCode::Delete);
  EXPECT_EQ(field->text(), "a1");
  // Typed text counts as one change however many characters it has, and moving the caret adds
  // none.
  EXPECT_EQ(changes, (std::vector<std::string>{"玩家1", "玩1", "a玩1", "a1"}));
  Key(KeyCode::Return);  // a single line ends its edit
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"a1"});
  Type("zz");
  EXPECT_EQ(field->text(), "a1");

  // Escape restores the text the edit began with, and still ends the edit.
  Focus();
  Type("bc");
  Key(KeyCode::Escape);
  EXPECT_EQ(field->text(), "a1");
  // The restored text is what gets reported, not the abandoned "bc".
  EXPECT_EQ(ends.back(), "a1");
  // Pressing elsewhere ends the edit too.
  Focus();
  Click({10, 10});
  // Checked without a frame in between, so the press itself must take the focus away.
  EXPECT_FALSE(field->isFocused());
  // One end each for Return, Escape and the press elsewhere.
  EXPECT_EQ(ends.size(), 3u);
}

TEST_F(InputFieldTest, ContentTypesAndTheLimitDecideWhatGoesIn) {
  struct Case {
    InputField::ContentType type;
    int limit;
    const char* typed;
    const char* kept;
    const char* shown;
  };
  using CT = InputField::ContentType;
  // A limit of 0 means none, and a limit counts characters that were kept: the Pin row drops the
  // "a" first and then stops after six digits. A minus is accepted at the start alone, and a
  // second point or second @ is dropped. A single line drops the line feed, and the masked types
  // show one star per character, the space included.
  const std::vector<Case> cases = {
      {CT::Standard, 0, "Hi there!\n", "Hi there!", "Hi there!"},
      {CT::Standard, 4, "名字很长的玩家", "名字很长", "名字很长"},
      {CT::IntegerNumber, 0, "-12-3a4", "-1234", "-1234"},
      {CT::DecimalNumber, 0, "3.1.4x", "3.14", "3.14"},
      {CT::Alphanumeric, 0, "ab_1 2", "ab12", "ab12"},
      {CT::Pin, 6, "12a34567", "123456", "******"},
      {CT::Password, 0, "pw d", "pw d", "****"},
      {CT::EmailAddress, 0, "a.b@c@d e", "a.b@cde", "a.b@cde"},
      {CT::Name, 0, " jo  an", "jo an", "jo an"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Emptied before the type changes, so the last row's text is not filtered by the new rules,
    // and without a notification.
    field->SetTextWithoutNotify("");
    field->SetContentType(c.type);
    field->SetCharacterLimit(c.limit);
    Focus();
    Type(c.typed);
    EXPECT_EQ(field->text(), c.kept);
    EXPECT_EQ(label->text(), c.shown);
    // Ends the edit so that the next row's Focus starts a new one.
    Key(KeyCode::Return);
  }
  // Text set from code obeys the same rules; multi-line fields keep line feeds.
  field->SetContentType(CT::Standard);
  // Lifts the limit left over from the last row of the table.
  field->SetCharacterLimit(0);
  field->SetLineType(InputField::LineType::MultiLineNewline);
  field->SetText("a\nb");
  EXPECT_EQ(field->text(), "a\nb");
  // Changing the type filters the text already there as well. "a\nb" has no digits, so nothing
  // remains and the hint comes back.
  field->SetContentType(CT::IntegerNumber);
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(hint->enabled());
}

TEST_F(InputFieldTest, TheCaretBlinksAndShiftOrTheMouseSelectWhatTypingReplaces) {
  Focus();
  Type("abcdef");
  // The caret hangs under the first child of the label, and the label is the field's first child
  // because the fixture creates it before the hint. Swapping those two would break this lookup.
  auto* caret = field->sceneObject()->transform()->GetChild(0)->GetChild(0)->sceneObject()->GetComponent<InputCaret>();
  ASSERT_NE(caret, nullptr) << "the caret is drawn on a child of the text";
  // Each quad has four vertices. The caret and a selection band are one quad each, so this count
  // tells what is drawn.
  auto quads = [&] { return caret->mesh().vertices().size() / 4; };
  EXPECT_EQ(quads(), 1u) << "the caret shows after a change";
  for (int i = 0; i < 40; ++i) Frame();  // 0.67 s: the blink's hidden half
  EXPECT_EQ(quads(), 0u);

  // Shift is held until Key has stepped its frame, because the field handles the arrow during that
  // step and needs to see Shift down.
  auto shiftKey = [&](KeyCode k) {
    Input::SetKey(KeyCode::LeftShift, true);
    Key(k);
    Input::SetKey(KeyCode::LeftShift, false);
  };
  shiftKey(KeyCode::LeftArrow);
  shiftKey(KeyCode::LeftArrow);
  // The caret stood at 6, after the "f". Two steps left select characters 4 and 5, and typing X
  // replaces them both.
  EXPECT_EQ(field->selectionStart(), 4);
  EXPECT_EQ(field->selectionEnd(), 6);
  EXPECT_EQ(quads(), 1u) << "one band over the selection, no caret";
  Type("X");
  EXPECT_EQ(field->text(), "abcdX");
  Key(KeyCode::Home);
  // From the start to the end the whole text is selected, so one Backspace empties the field.
  shiftKey(KeyCode::End);
  Key(KeyCode::Backspace);
  EXPECT_EQ(field->text(), "");

  // Pressing the focused field puts the caret under the pointer; dragging selects from there.
  Type("abcdef");
  const TextGenerator& gen = label->cachedTextGenerator();
  // cursorPos is relative to the label, so the label's own position is added to get the screen x.
  // It is worked out at each call because the generator's layout changes with the text.
  auto screenX = [&](int i) {
    return label->transform()->position().x + gen.characters()[static_cast<size_t>(i)].cursorPos.x;
  };
  // One pixel right of where character 2 begins, which is nearer to that edge than to the next, so
  // the caret goes to 2.
  events->PointerDown({screenX(2) + 1, 300});
  EXPECT_EQ(field->caretPosition(), 2);
  events->PointerMove({screenX(5) + 1, 300});
  events->PointerUp({screenX(5) + 1, 300});
  EXPECT_EQ(field->selectionStart(), 2);
  EXPECT_EQ(field->selectionEnd(), 5);
  EXPECT_TRUE(field->isFocused());
}

class ScrollTest : public ControlsTest {
 protected:
  // A 200 x 200 view at (400, 300) over a 200 x 1000 content list whose top starts at the
  // view's top.
  ScrollTest() {
    SceneObject* o = Box("scroll", nullptr, {400, 300}, {200, 200});
    scroll = o->AddComponent<ScrollRect>();
    SceneObject* view = Box("viewport", o->transform(), {400, 300}, {200, 200});
    SceneObject* c = Box("content", view->transform(), {400, 300}, {200, 1000}, false);
    content = Rt(c);
    // The content is anchored along the view's top edge with its pivot at its own top. Width 0
    // then means as wide as the view, and y 0 in anchoredPosition means the tops line up. y grows
    // as the list scrolls down, up to 1000 - 200 = 800 at the bottom.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 1000});
    content->SetAnchoredPosition({0, 0});
    scroll->viewport = Rt(view);
    scroll->content = content;
    scroll->horizontal = false;
    scroll->onValueChanged.AddListener([this](glm::vec2 v) { positions.push_back(v.y); });
    // Gives the scroll view one frame with its parts assigned before a test starts to drag.
    Frame();
  }
  float Y() { return content->anchoredPosition().y; }
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<float> positions;
};

TEST_F(ScrollTest, DraggingMovesTheContentAndItSpringsBackPastTheEdge) {
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);  // at the top
  events->PointerDown({400, 300});
  events->PointerMove({400, 320});
  events->PointerMove({400, 400});  // content follows the pointer from where the drag began
  // The first move, to 320, starts the drag, and the distance counts from there: 400 - 320 = 80.
  EXPECT_NEAR(Y(), 80, 1e-3f);
  events->PointerUp({400, 400});
  // Removes the speed left by the drag, which would carry the content on during the next frame.
  scroll->StopMovement();
  Frame();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 80.0f / 800, 1e-3f);
  ASSERT_FALSE(positions.empty());

  // Dragged down past the top: it gives way less than the pointer moved, then springs back.
  scroll->StopMovement();
  events->PointerDown({400, 300});
  events->PointerMove({400, 280});
  events->PointerMove({400, 100});  // 200 down: 100 to the edge, 100 beyond it
  // Counted from y 280, where the drag began, the pointer goes 180 down. 80 of that brings the
  // content back to its top, so without resistance it would stand at -100.
  EXPECT_LT(Y(), 0);
  EXPECT_GT(Y(), -100);
  events->PointerUp({400, 100});
  // One second for the spring to bring the content back to the edge.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(Y(), 0, 0.5f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3f);
}

TEST_F(ScrollTest, ReleasedWithSpeedItGlidesAndSlowsDown) {
  events->PointerDown({400, 200});
  // A frame between the moves gives each one a time, and the speed at release comes from distance
  // over time.
  Frame();
  events->PointerMove({400, 215});
  Frame();
  events->PointerMove({400, 245});
  Frame();
  events->PointerMove({400, 275});
  Frame();
  events->PointerUp({400, 275});
  float released = Y();
  ASSERT_GT(scroll->velocity().y, 0);
  Frame();
  float after1 = Y() - released;
  float v1 = scroll->velocity().y;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_GT(after1, 0);
  EXPECT_GT(Y(), released + after1);           // it went on moving
  // That share is about 0.37, so half the earlier speed leaves some room.
  EXPECT_LT(scroll->velocity().y, v1 * 0.5f);  // about 0.135^0.5 of the speed after half a second
  for (int i = 0; i < 600; ++i) Frame();
  // Exactly zero: decay by a factor alone would go on getting smaller without reaching it, so a
  // very low speed has to be cut to nothing.
  EXPECT_EQ(scroll->velocity(), glm::vec2(0));  // slowed to a stop

  scroll->inertia = false;
  scroll->StopMovement();
  scroll->SetVerticalNormalizedPosition(0.5f);
  // The normalized position is 1 at the top and 0 at the bottom, so y is (1 - 0.5) * 800 = 400.
  EXPECT_NEAR(Y(), 400, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
}

TEST_F(ScrollTest, ClampedStopsAtTheEdgesAndTheWheelScrolls) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  events->PointerDown({400, 300});
  events->PointerMove({400, 280});
  events->PointerMove({400, 100});
  // The content starts at its top and is pulled further down. Clamped movement allows no
  // overshoot, so y stays exactly 0 even during the drag.
  EXPECT_EQ(Y(), 0);
  events->PointerUp({400, 100});
  scroll->scrollSensitivity = 30;
  // Queued here and handled during the next frame. A negative y scrolls towards the bottom: 2
  // notches at a sensitivity of 30 move the content 60.
  EventSystem::QueueScroll({400, 300}, {0, -2});  // a wheel turned towards the user twice
  Frame();
  EXPECT_NEAR(Y(), 60, 1e-3f);
  scroll->SetVerticalNormalizedPosition(0);
  EventSystem::QueueScroll({400, 300}, {0, -5});
  Frame();
  // The content was already at the bottom, at 800, and another 5 * 30 = 150 would take it to 950.
  EXPECT_NEAR(Y(), 800, 1e-3f);  // no further than the bottom
}

// An item of the list that takes drags itself and hands them to the list.
struct HandsOver : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
  COVE_TYPE_NAME(HandsOver)
  ScrollRect* to = nullptr;
  // Since this component handles drags itself, the event system gives them to it and not to the
  // list above it. All three calls have to be passed on: the first sets where the list measures
  // from, the last ends its drag.
  void OnBeginDrag(PointerEventData& d) override { to->OnBeginDrag(d); }
  void OnDrag(PointerEventData& d) override { to->OnDrag(d); }
  void OnEndDrag(PointerEventData& d) override { to->OnEndDrag(d); }
};

TEST_F(ScrollTest, DragsHandedOverByAnotherComponentMoveTheContent) {
  SceneObject* item = Box("item", content->transform(), {400, 300}, {200, 50});
  item->AddComponent<HandsOver>()->to = scroll;
  events->PointerDown({400, 300});
  events->PointerMove({400, 330});
  events->PointerMove({400, 380});
  EXPECT_TRUE(scroll->isDragging());
  events->PointerUp({400, 380});
  EXPECT_FALSE(scroll->isDragging());
  // The drag began at y 330, so moving to 380 gives 50. No frame runs after the release, so no
  // glide is mixed in.
  EXPECT_NEAR(Y(), 50, 1e-3f);  // from where the hand-over began
}

TEST_F(ScrollTest, AScrollbarShowsTheVisibleShareFollowsTheContentAndScrollsIt) {
  // A bar along the view's right edge, x 500..520, y 200..400, bottom to top.
  SceneObject* barObj = Box("bar", nullptr, {510, 300}, {20, 200});
  auto* bar = barObj->AddComponent<Scrollbar>();
  bar->SetDirection(Scrollbar::Direction::BottomToTop);
  SceneObject* handle = Box("handle", barObj->transform(), {510, 300}, {20, 200});
  // The bar sets the handle's anchors. With no size of its own the handle fills exactly the part
  // of the track between them.
  Rt(handle)->SetSizeDelta({0, 0});
  bar->handleRect = Rt(handle);
  scroll->verticalScrollbar = bar;
  Frame();
  EXPECT_NEAR(bar->size(), 0.2f, 1e-4f);   // 200 of 1000 shown
  EXPECT_NEAR(bar->value(), 1.0f, 1e-4f);  // at the top
  // The handle takes 0.2 of the track, and at value 1 it fills the top: its lower edge is at 1 *
  // (1 - 0.2) = 0.8.
  EXPECT_NEAR(Rt(handle)->anchorMin().y, 0.8f, 1e-4f);

  scroll->SetVerticalNormalizedPosition(0.25f);
  Frame();
  EXPECT_NEAR(bar->value(), 0.25f, 1e-3f);

  // Dragging the handle (its centre at 0.25 of the free track: y 200 + 20 + 0.25 * 160 = 260)
  // down to the bottom scrolls the list to its end.
  events->PointerDown({510, 260});
  // At 0.25 the handle has 40 pixels of free track below it. The pointer goes 110 down, so the bar
  // stops at 0.
  events->PointerMove({510, 150});
  // The bar's new value and the list's position are compared after a frame, once both have been
  // brought in line.
  Frame();
  EXPECT_NEAR(bar->value(), 0.0f, 1e-4f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-3f);
  events->PointerUp({510, 150});
}

TEST_F(ControlsTest, EventTriggerEntriesHearTheirEvents) {
  SceneObject* o = Box("trigger", nullptr, {400, 300}, {100, 100});
  auto* trigger = o->AddComponent<EventTrigger>();
  std::vector<std::string> log;
  // Add returns the new entry, so the listener is attached to it directly.
  trigger->Add(EventTriggerType::PointerDown).callback.AddListener([&](BaseEventData&) { log.push_back("down"); });
  trigger->Add(EventTriggerType::PointerClick).callback.AddListener([&](BaseEventData& d) {
    // Entries receive the base event type. The cast is valid because a click is a pointer event.
    log.push_back("click at " + std::to_string(static_cast<int>(static_cast<PointerEventData&>(d).position.x)));
    // This grows the entry list while it is being run through. The entry has no listener and so
    // leaves the log unchanged, but "second" must still be reached afterwards.
    trigger->Add(EventTriggerType::PointerClick);  // entries added while running are safe
  });
  // An entry of another type between the two click entries, which the click has to skip.
  trigger->Add(EventTriggerType::Drop);
  trigger->Add(EventTriggerType::PointerClick).callback.AddListener([&](BaseEventData&) { log.push_back("second"); });
  Click({400, 300});
  // Click entries run in the order they were added, after the press has reported "down".
  EXPECT_EQ(log, (std::vector<std::string>{"down", "click at 400", "second"}));
}

}  // namespace
