/*
 * Fits root screen-space canvases to the screen or to a camera's view, and answers which canvas is
 * the root and which lies in front. Enabling a canvas enters it in the UI system's list, which
 * ForceUpdateCanvases walks. The setters for mode, camera, plane distance and scale lay out at
 * once through UpdateLayout. That method settles the scale factor first, because the canvas size
 * and its scale are both derived from it.
 */
#include "engine/ui/canvas.h"

#include <cmath>
#include <glm/trigonometric.hpp>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

const std::vector<Canvas*>& Canvas::ActiveCanvases() { return UiSystem::Canvases(); }

void Canvas::OnEnable() {
  UiSystem::Add(this);
  CanvasRenderer::Install();
  if (isRootCanvas()) UpdateLayout();
}

void Canvas::OnDisable() { UiSystem::Remove(this); }

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  UpdateLayout();
}

Camera* Canvas::worldCamera() const { return worldCamera_.Get(); }

void Canvas::SetWorldCamera(Camera* camera) {
  worldCamera_ = camera;
  UpdateLayout();
}

void Canvas::SetPlaneDistance(float d) {
  planeDistance_ = d;
  UpdateLayout();
}

// Zero and negative factors are ignored, as the layout divides by this value. An enabled scaler
// that computes a positive factor replaces it in the same call.
void Canvas::SetScaleFactor(float f) {
  if (f <= 0) return;
  scaleFactor_ = f;
  UpdateLayout();
}

RectTransform* Canvas::rectTransform() const {
  return sceneObject() ? dynamic_cast<RectTransform*>(sceneObject()->transform()) : nullptr;
}

// Only enabled canvases above count, so a canvas under a disabled one acts as a root.
bool Canvas::isRootCanvas() const {
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* c = t->sceneObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* c = t->sceneObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
  return root;
}

Camera* Canvas::eventCamera() const {
  if (renderMode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
  Camera* cam = worldCamera_.Get();
  return cam && cam->isActiveAndEnabled() ? cam : nullptr;
}

// A camera canvas whose camera is missing or disabled ranks as an overlay. Among the others,
// camera depth decides before sorting order: depth 2 with order 0 lies above depth 1 with order
// 10. A world canvas without a camera counts as depth 0.
bool Canvas::DrawsAbove(const Canvas& a, const Canvas& b) {
  bool aOverlay = a.eventCamera() == nullptr && a.renderMode_ != RenderMode::WorldSpace;
  bool bOverlay = b.eventCamera() == nullptr && b.renderMode_ != RenderMode::WorldSpace;
  if (aOverlay != bOverlay) return aOverlay;
  if (!aOverlay) {
    float da = a.eventCamera() ? a.eventCamera()->depth : 0.0f;
    float db = b.eventCamera() ? b.eventCamera()->depth : 0.0f;
    if (da != db) return da > db;
  }
  return a.sortingOrder_ > b.sortingOrder_;
}

void Canvas::ForceUpdateCanvases() {
  LayoutGroup::RebuildDirtyGroups();
  // A copy, as laying out may enable or disable canvases; kept between calls, since a list
  // calls this for every cell it fills.
  static std::vector<Canvas*> canvases;
  canvases = ActiveCanvases();
  for (Canvas* c : canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) c->UpdateLayout();
}

void Canvas::UpdateLayout() {
  RectTransform* rt = rectTransform();
  if (!rt || renderMode_ == RenderMode::WorldSpace || !isRootCanvas()) return;
  glm::vec2 screen = Camera::ScreenSize();
  float dpi = Engine::Current() ? Engine::Current()->platform().screenDpi : 96.0f;
  CanvasScaler* scaler = sceneObject()->GetComponent<CanvasScaler>();
  if (scaler && scaler->isActiveAndEnabled()) {
    float f = scaler->ComputeScaleFactor(screen, dpi);
    if (f > 0) scaleFactor_ = f;
    referencePixelsPerUnit = scaler->referencePixelsPerUnit;
  }
  // Canvas units: a 1920 by 1080 screen at factor 2 gives 960 by 540.
  glm::vec2 size = screen / scaleFactor_;
  if (rt->anchorMin() != glm::vec2(0.0f)) rt->SetAnchorMin(glm::vec2(0.0f));
  if (rt->anchorMax() != glm::vec2(0.0f)) rt->SetAnchorMax(glm::vec2(0.0f));
  if (rt->pivot() != glm::vec2(0.5f)) rt->SetPivot(glm::vec2(0.5f));
  if (rt->sizeDelta() != size) rt->SetSizeDelta(size);

  glm::vec3 position;
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float scale = scaleFactor_;
  if (Camera* cam = eventCamera()) {
    const Transform* ct = cam->transform();
    position = ct->position() + ct->forward() * planeDistance_;
    rotation = ct->rotation();
    // The height the camera sees at the plane: with a 60 degree field of view and distance 100, 2
    // * 100 * tan(30 degrees) is about 115.5 world units.
    float viewHeight = cam->orthographic
                           ? cam->orthographicSize * 2.0f
                           : 2.0f * planeDistance_ * std::tan(glm::radians(cam->usedFieldOfView()) * 0.5f);
    // The view's height in world units holds the canvas's height in canvas units.
    Rect px = cam->pixelRect();
    float canvasHeight = (px.height > 0 ? px.height : screen.y) / scaleFactor_;
    scale = canvasHeight > 0 ? viewHeight / canvasHeight : 1.0f;
    // A camera that covers only part of the screen sizes the canvas to its own pixels, replacing
    // the screen size set above.
    if (px.height > 0 && px.width > 0 && (px.width != screen.x || px.height != screen.y))
      rt->SetSizeDelta(glm::vec2(px.width, px.height) / scaleFactor_);
  } else {
    // With the pivot in the middle, half the screen size puts the lower left corner at the world
    // origin, so world and screen points match.
    position = {screen.x * 0.5f, screen.y * 0.5f, 0.0f};
  }
  if (rt->parent()) {
    rt->SetPosition(position);
    rt->SetRotation(rotation);
  } else {
    if (rt->localPosition() != position) rt->SetLocalPosition(position);
    if (rt->localRotation() != rotation) rt->SetLocalRotation(rotation);
  }
  glm::vec3 s(scale);
  if (rt->lossyScale() != s) {
    glm::vec3 ps = rt->parent() ? rt->parent()->lossyScale() : glm::vec3(1.0f);
    // Divides out the parent's scale: a wanted 1 under a parent at 2 gives 0.5. An axis where the
    // parent's scale is zero gets 1 to avoid dividing by zero.
    rt->SetLocalScale(glm::vec3(ps.x ? s.x / ps.x : 1, ps.y ? s.y / ps.y : 1, ps.z ? s.z / ps.z : 1));
  }
}

}  // namespace engine
