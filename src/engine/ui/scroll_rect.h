#pragma once
// Scroll views: a content rectangle moved about behind a viewport (the scroll view's own
// rectangle when it has none), horizontally and / or vertically. Dragging with the left
// pointer moves the content with the pointer; the wheel moves it by the scroll sensitivity.
// Past the content's edges an elastic view gives way less and less while dragged and springs
// back afterwards (taking `elasticity` seconds, roughly), a clamped one stops at the edges,
// an unrestricted one does neither. Released with speed, the content goes on moving and slows
// down by the deceleration rate (the part of the speed kept after a second) when `inertia`.
// The normalized position (0..1 per axis: 0 left / bottom, 1 right / top) tells the
// value-changed listeners whenever the content moves.
//
// Other components (a draggable item in a list) may hand their drags over by calling
// OnBeginDrag, OnDrag and OnEndDrag with the event system's data: the content follows the
// pointer from where the hand-over began.
#include <glm/vec2.hpp>

#include "engine/core/rect.h"
#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace engine {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  COVE_TYPE_NAME(ScrollRect)

  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  // Bars kept in step with the content (their size the visible share); moving one scrolls.
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  UiEvent<glm::vec2> onValueChanged;

  glm::vec2 velocity() const { return velocity_; }
  void SetVelocity(glm::vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = glm::vec2(0.0f); }
  bool isDragging() const { return dragging_; }

  glm::vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(glm::vec2 v);
  float horizontalNormalizedPosition() const { return NormalizedAlong(0); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedAlong(v, 0); }
  float verticalNormalizedPosition() const { return NormalizedAlong(1); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedAlong(v, 1); }

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;
  void OnLateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Bounds {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 size() const { return max - min; }
    bool operator==(const Bounds&) const = default;
  };
  RectTransform* viewRect() const;
  bool Usable(const PointerEventData& data) const;
  // The view's and the content's rectangles in the view's space.
  void UpdateBounds(Bounds& view, Bounds& contentBounds) const;
  // How far the content must move back to be inside its limits after moving by delta.
  glm::vec2 CalculateOffset(glm::vec2 delta) const;
  void SetContentAnchoredPosition(glm::vec2 position);
  float NormalizedAlong(int axis) const;
  void SetNormalizedAlong(float value, int axis);
  void NotifyIfMoved();
  void UpdateScrollbars();

  glm::vec2 velocity_{0.0f};
  bool dragging_ = false;
  glm::vec2 pointerStartLocal_{0.0f};
  glm::vec2 contentStart_{0.0f};
  glm::vec2 prevPosition_{0.0f};
  Bounds prevView_, prevContent_;
  Ref<Scrollbar> listenedBar_[2];  // the bars whose changes this view follows
};

template <class D>
void Describe(D& d, Of<ScrollRect>) {
  d.template Base<Component>("Component")
      .template Reference<&ScrollRect::content>("content")
      .template Reference<&ScrollRect::viewport>("viewport")
      .template Field<&ScrollRect::horizontal>("horizontal")
      .template Field<&ScrollRect::vertical>("vertical")
      .template Field<&ScrollRect::movementType>("movementType")
      .template Field<&ScrollRect::elasticity>("elasticity")
      .template Field<&ScrollRect::inertia>("inertia")
      .template Field<&ScrollRect::decelerationRate>("decelerationRate")
      .template Field<&ScrollRect::scrollSensitivity>("scrollSensitivity")
      .template Reference<&ScrollRect::horizontalScrollbar>("horizontalScrollbar")
      .template Reference<&ScrollRect::verticalScrollbar>("verticalScrollbar")
      // Where the content stands: a copy takes the content's own place.
      .ScriptOnly()
      .template Property<&ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition>("normalizedPosition")
      .ScriptOnly()
      .template Property<&ScrollRect::verticalNormalizedPosition, &ScrollRect::SetVerticalNormalizedPosition>(
          "verticalNormalizedPosition")
      .ScriptOnly()
      .template Property<&ScrollRect::horizontalNormalizedPosition, &ScrollRect::SetHorizontalNormalizedPosition>(
          "horizontalNormalizedPosition")
      .template Property<&ScrollRect::velocity>("velocity")
      .template Method<&ScrollRect::StopMovement>("StopMovement");
}

}  // namespace engine
