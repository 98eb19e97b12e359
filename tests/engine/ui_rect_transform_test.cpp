// Rectangle transforms: world rectangles from anchors, pivot, anchored position and size
// delta; offsets; following the parent; re-parenting; sibling order.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

class RectTransforms : public ::testing::Test {
 protected:
  // The cast holds because the object is created with the RectTransform passed in here. Without a
  // parent the object becomes a root.
  RectTransform* Make(const char* name, Transform* parent = nullptr) {
    return static_cast<RectTransform*>(
        engine.scene().Create(name, std::make_unique<RectTransform>(), parent)->transform());
  }
  // A 400 x 200 parent whose lower-left corner sits at world (100, 50).
  RectTransform* Parent() {
    RectTransform* p = Make("parent");
    // With the pivot in the lower-left corner, the local position set below is that corner, and
    // the children's anchors run from (0, 0) to (400, 200) in local space.
    p->SetPivot({0, 0});
    p->SetSizeDelta({400, 200});
    p->SetLocalPosition({100, 50, 0});
    return p;
  }
  Engine engine;
};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST_F(RectTransforms, WorldRectangleFollowsAnchorsPivotAndSize) {
  struct Case {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect world;
  };
  // Upper-right case: the anchor is at (500, 250), the offset puts the pivot at (495, 245), and
  // taking off 30 x 20 gives (465, 225). Margins case: the size is 400 - 20 by 200 - 40, centred
  // on (300, 150), so the corner is (110, 70).
  const Case cases[] = {
      {"centred, fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
      {"lower-left anchor and pivot", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {110, 70, 50, 50}},
      {"upper-right anchor, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 20}, {465, 225, 30, 20}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 70, 380, 160}},
      {"horizontal stretch at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {100, 220, 400, 30}},
  };
  RectTransform* parent = Parent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform* r = Make("child", parent);
    r->SetAnchorMin(c.anchorMin);
    r->SetAnchorMax(c.anchorMax);
    r->SetPivot(c.pivot);
    r->SetSizeDelta(c.sizeDelta);
    r->SetAnchoredPosition(c.anchored);
    ExpectRect(r->worldRect(), c.world.x, c.world.y, c.world.width, c.world.height);
    auto corners = r->GetWorldCorners();  // lower-left, upper-left, upper-right, lower-right
    // Each corner is checked on one coordinate, and together they cover the left, top, right and
    // bottom edges.
    EXPECT_NEAR(corners[0].x, c.world.x, 1e-3f);
    EXPECT_NEAR(corners[1].y, c.world.yMax(), 1e-3f);
    EXPECT_NEAR(corners[2].x, c.world.xMax(), 1e-3f);
    EXPECT_NEAR(corners[3].y, c.world.y, 1e-3f);
  }
}

TEST_F(RectTransforms, OffsetsAreCornerDistancesFromTheAnchors) {
  RectTransform* parent = Parent();
  RectTransform* r = Make("child", parent);
  r->SetAnchorMin({0, 0});
  r->SetAnchorMax({1, 1});
  r->SetSizeDelta({0, 0});
  r->SetAnchoredPosition({0, 0});
  r->SetOffsetMin({30, 10});
  r->SetOffsetMax({-70, -20});
  EXPECT_EQ(r->offsetMin(), glm::vec2(30, 10));
  EXPECT_EQ(r->offsetMax(), glm::vec2(-70, -20));
  // Left is 100 + 30 and bottom 50 + 10. Right is 500 - 70 = 430 and top 250 - 20 = 230, which
  // leaves 300 x 170.
  ExpectRect(r->worldRect(), 130, 60, 300, 170);
  // The size delta is offsetMax minus offsetMin: -70 - 30 and -20 - 10.
  EXPECT_EQ(r->sizeDelta(), glm::vec2(-100, -30));
  // The local rectangle is measured from the pivot, here the middle, so it starts at minus half
  // the size.
  ExpectRect(r->rect(), -150, -85, 300, 170);
}

TEST_F(RectTransforms, StretchedChildrenFollowTheParentsSize) {
  RectTransform* parent = Parent();
  RectTransform* mid = Make("mid", parent);
  mid->SetAnchorMin({0, 0});
  mid->SetAnchorMax({1, 1});
  mid->SetSizeDelta({0, 0});
  // Pinned to the lower-right corner of mid, which has no size of its own. A change to the parent
  // must therefore pass through two levels to reach it.
  RectTransform* leaf = Make("leaf", mid->transform());
  leaf->SetAnchorMin({1, 0});
  leaf->SetAnchorMax({1, 0});
  leaf->SetPivot({1, 0});
  leaf->SetSizeDelta({10, 10});
  leaf->SetAnchoredPosition({0, 0});
  ExpectRect(leaf->worldRect(), 490, 50, 10, 10);

  // The parent's pivot keeps its lower-left corner in place, so the right edge moves from 500 to
  // 700 and the leaf starts at 690.
  parent->SetSizeDelta({600, 300});
  ExpectRect(mid->worldRect(), 100, 50, 600, 300);
  ExpectRect(leaf->worldRect(), 690, 50, 10, 10);  // still in the lower-right corner
  EXPECT_EQ(leaf->anchoredPosition(), glm::vec2(0, 0));
}

TEST_F(RectTransforms, MovingTheLocalPositionMovesTheAnchoredPosition) {
  RectTransform* parent = Parent();
  RectTransform* r = Make("child", parent);
  r->SetSizeDelta({20, 20});
  // Anchored at the parent's centre (200, 100 in its local space).
  r->SetLocalPosition({210, 95, 0});
  // The local position less the anchor point: 210 - 200 and 95 - 100.
  EXPECT_EQ(r->anchoredPosition(), glm::vec2(10, -5));
  r->SetPosition({100, 50, 0});  // world: the parent's lower-left corner
  // That corner is (0, 0) in the parent's local space, so the result is minus the anchor point.
  EXPECT_EQ(r->anchoredPosition(), glm::vec2(-200, -100));
}

TEST_F(RectTransforms, ReparentKeepingWorldKeepsTheRectangleElseTheLocalValues) {
  RectTransform* parent = Parent();
  // A lone stretched rectangle has its size delta as its size.
  RectTransform* kept = Make("kept");
  kept->SetAnchorMin({0, 0});
  kept->SetAnchorMax({1, 1});
  kept->SetSizeDelta({400, 200});
  // Keeping the world rectangle means working out the size delta again: 400 x 200 less the
  // parent's 400 x 200 is zero.
  kept->SetParent(parent, true);
  EXPECT_EQ(kept->sizeDelta(), glm::vec2(0, 0));  // the parent's size now comes from the anchors
  kept->SetLocalPosition({200, 100, 0});          // centre of the parent
  EXPECT_EQ(kept->offsetMin(), glm::vec2(0, 0));
  EXPECT_EQ(kept->offsetMax(), glm::vec2(0, 0));
  ExpectRect(kept->worldRect(), 100, 50, 400, 200);

  RectTransform* local = Make("local");
  local->SetSizeDelta({40, 30});
  local->SetAnchoredPosition({5, 5});
  local->SetParent(parent, false);
  EXPECT_EQ(local->sizeDelta(), glm::vec2(40, 30));
  EXPECT_EQ(local->anchoredPosition(), glm::vec2(5, 5));
  // Parent corner, plus half the parent, plus the anchored position, less half the own size: (285,
  // 140).
  ExpectRect(local->worldRect(), 100 + 200 + 5 - 20, 50 + 100 + 5 - 15, 40, 30);
}

TEST_F(RectTransforms, ScaledParentScalesTheWorldRectangle) {
  RectTransform* parent = Parent();
  // Scaling works about the pivot in the lower-left corner, so that corner stays at (100, 50)
  // while 400 x 200 doubles.
  parent->SetLocalScale({2, 2, 1});
  RectTransform* r = Make("child", parent);
  r->SetAnchorMin({0, 0});
  r->SetAnchorMax({1, 1});
  r->SetSizeDelta({0, 0});
  ExpectRect(r->worldRect(), 100, 50, 800, 400);
}

TEST_F(RectTransforms, SiblingIndexOrdersChildren) {
  RectTransform* parent = Parent();
  RectTransform* a = Make("a", parent);
  RectTransform* b = Make("b", parent);
  RectTransform* c = Make("c", parent);
  // Moving c to the front pushes a and b back by one. Sending a to the end then leaves c, b, a.
  c->SetSiblingIndex(0);
  EXPECT_EQ(c->GetSiblingIndex(), 0);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  EXPECT_EQ(b->GetSiblingIndex(), 2);
  a->SetAsLastSibling();
  EXPECT_EQ(parent->GetChild(2), a);
}

}  // namespace
