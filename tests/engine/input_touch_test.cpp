// Touches, the mouse and typed input as frames see them: phases, same-frame press and
// release, ten fingers, cancelled touches, taps in quick succession.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/event_system.h"

using namespace engine;

namespace {

// Feeds reports to Input and checks what the frames of a real engine show of them. Reports made
// between two steps wait for the next Step, so each test reports first, calls Frame() and only
// then reads. Input is reached through static calls, while the fixture gives each test an Engine
// of its own.
class InputTest : public ::testing::Test {
 protected:
  void Frame() { engine.Step(1.0f / 60); }
  std::vector<TouchPhase> Phases() {
    std::vector<TouchPhase> out;
    for (const Touch& t : Input::touches()) out.push_back(t.phase);
    return out;
  }
  Engine engine;
};

using P = std::vector<TouchPhase>;

TEST_F(InputTest, ATouchGoesThroughItsPhasesFrameByFrame) {
  struct Step {
    const char* what;
    std::vector<std::pair<PointerPhase, glm::vec2>> reports;
    P phases;
    glm::vec2 delta;
  };
  // The steps build on each other, since a delta is measured from the position of the frame
  // before: the two moves add up to (20, 12) - (10, 10) = (10, 2), and the release gives (22, 12)
  // - (20, 12) = (2, 0).
  const std::vector<Step> steps = {
      {"press", {{PointerPhase::Down, {10, 10}}}, {TouchPhase::Began}, {0, 0}},
      {"held still", {}, {TouchPhase::Stationary}, {0, 0}},
      {"two moves", {{PointerPhase::Move, {15, 10}}, {PointerPhase::Move, {20, 12}}}, {TouchPhase::Moved}, {10, 2}},
      {"a move back to where it was is still a move", {{PointerPhase::Move, {20, 12}}}, {TouchPhase::Moved}, {0, 0}},
      {"release", {{PointerPhase::Up, {22, 12}}}, {TouchPhase::Ended}, {2, 0}},
      {"gone", {}, {}, {0, 0}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (auto& [phase, pos] : s.reports) Input::ReportPointer(phase, pos, 3);
    Frame();
    EXPECT_EQ(Phases(), s.phases);
    // The last step leaves no touch, so there is nothing to read by index.
    if (Input::touchCount() == 1) {
      EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
      EXPECT_EQ(Input::GetTouch(0).deltaPosition, s.delta);
    }
  }
}

TEST_F(InputTest, APressAndReleaseBetweenTwoFramesAreBothSeen) {
  // A finger shows one phase per frame, so these three reports need three frames: Began, Ended,
  // Began. Merging them into one frame would lose the first tap.
  Input::ReportPointer(PointerPhase::Down, {5, 5});
  Input::ReportPointer(PointerPhase::Up, {5, 5});
  Input::ReportPointer(PointerPhase::Down, {6, 6});  // the same finger again: after the release
  Frame();
  EXPECT_EQ(Phases(), P{TouchPhase::Began});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Frame();
  EXPECT_EQ(Phases(), P{TouchPhase::Ended});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Frame();
  EXPECT_EQ(Phases(), P{TouchPhase::Began});
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(6, 6));
  EXPECT_EQ(Input::GetTouch(0).tapCount, 2);  // quick and close to the last tap
}

TEST_F(InputTest, TenFingersAtOnceAndTheEleventhIsIgnoredUntilOneLifts) {
  // Ids 0 to 10 make eleven presses, one more than kMaxTouches.
  for (int id = 0; id < 11; ++id) EventSystem::QueuePointer(PointerPhase::Down, {10.0f * id, 50}, id);
  Frame();
  ASSERT_EQ(Input::touchCount(), Input::kMaxTouches);
  for (int i = 0; i < Input::kMaxTouches; ++i) EXPECT_EQ(Input::GetTouch(i).fingerId, i);
  Input::ReportPointer(PointerPhase::Move, {0, 0}, 10);  // the ignored finger's moves and release
  Input::ReportPointer(PointerPhase::Up, {0, 0}, 10);
  Input::ReportPointer(PointerPhase::Up, {0, 50}, 0);
  Frame();
  // The lifted finger still fills its place in the frame that shows it as Ended, so the count
  // stays at ten until the next one.
  EXPECT_EQ(Input::touchCount(), 10);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButton(0));  // nine fingers still hold it
  Input::ReportPointer(PointerPhase::Down, {1, 1}, 10);
  Frame();
  EXPECT_EQ(Input::touchCount(), 10);
  EXPECT_EQ(Input::touches().back().fingerId, 10);
}

TEST_F(InputTest, ACancelledTouchEndsAsCancelledAndReleasesTheButton) {
  Input::ReportPointer(PointerPhase::Down, {5, 5});
  Frame();
  Input::ReportPointer(PointerPhase::Move, {-40, 5});  // dragged off the screen
  Frame();
  // Positions outside the screen are passed on as they are, not clamped to its edge.
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(-40, 5));
  Input::ReportPointer(PointerPhase::Cancel, {-40, 5});
  Frame();
  EXPECT_EQ(Phases(), P{TouchPhase::Cancelled});
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), glm::vec3(-40, 5, 0));
}

TEST_F(InputTest, TypedTextAndKeysKeepTheirOrderAndBadBytesAreDropped) {
  Input::ReportText("ab");
  Input::SetKey(KeyCode::Backspace, true);
  Input::SetKey(KeyCode::Backspace, false);  // pressed and released before the frame
  // The bytes ff and fe never occur in UTF-8, so they are dropped while the valid characters on
  // both sides stay.
  Input::ReportText("c\xff\xfe名");
  Frame();
  EXPECT_EQ(Input::inputString(), "abc名");
  // Three entries: "ab", the Backspace press, "c名". The key release adds none, and inputString
  // joins only the text.
  ASSERT_EQ(Input::typed().size(), 3u);
  EXPECT_EQ(Input::typed()[1].key, KeyCode::Backspace);
  EXPECT_EQ(Input::typed()[2].text, "c名");
  Frame();
  EXPECT_TRUE(Input::typed().empty());
  Input::ReportScroll({0, 2});
  Input::ReportScroll({0, 1});
  // Scroll reports within one frame add up: 2 + 1 = 3.
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 3));
}

}  // namespace
