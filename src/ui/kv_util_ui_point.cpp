/*
 * Converts positions to points inside UI rectangles in two steps: ScreenPoint projects a world
 * position through the camera that sees it, and LocalIn maps the screen point into a rectangle
 * through a second camera, which may be the same one. The public functions differ mainly in the
 * cameras and rectangle they pair. Most of these come from the shared slots, which a call may fill
 * on its way.
 */
#include "ui/kv_util_ui_point.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "ui/kv_util_slots.h"

namespace KvUtil {

namespace {

using engine::Camera;
using engine::RectTransform;

// Also null when the canvas's transform is not a RectTransform; LocalIn turns that into the zero
// vector.
RectTransform* RectOf(engine::Canvas* canvas) {
  return canvas ? dynamic_cast<RectTransform*>(canvas->transform()) : nullptr;
}

glm::vec2 ScreenPoint(const Camera* camera, const glm::vec3& world) {
  return engine::RectTransformUtility::WorldToScreenPoint(camera, world);
}

// The local point inside `rect` under the screen point seen through `camera`; zero without
// a rectangle or when the point does not fall on its plane.
glm::vec2 LocalIn(const RectTransform* rect, glm::vec2 screen, const Camera* camera) {
  glm::vec2 local(0.0f);
  if (rect) engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen, camera, local);
  return local;
}

}  // namespace

glm::vec3 WorldToScreenPoint(const glm::vec3& world) {
  // Bypasses the guiCamera slot, so a camera set with SetGuiCamera has no effect here.
  engine::SceneObject* o = engine::Engine::Get().scene().FindWithTag("GuiCamera");
  Camera* cam = o ? o->GetComponent<Camera>() : nullptr;
  if (!cam) return glm::vec3(0.0f);
  return glm::vec3(ScreenPoint(cam, world), 0.0f);
}

glm::vec2 WorldToUIPoint(engine::Transform* t) {
  engine::Canvas* canvas = CurCanvasSlot();
  // Comes before the checks, so even a call with a null transform can settle the shared
  // canvasCamera once FightCam is set.
  if (!canvasCamera) canvasCamera = FightCam;
  if (!t || !FightCam) return glm::vec2(0.0f);
  return LocalIn(RectOf(canvas), ScreenPoint(FightCam.Get(), t->position()), canvasCamera.Get());
}

glm::vec2 Main_WorldToUIPoint(engine::Transform* t) {
  engine::Canvas* canvas = MainFightCanvasSlot();
  if (!t || !MainFightCam) return glm::vec2(0.0f);
  // One camera serves both steps, so canvasCamera is neither read nor filled.
  return LocalIn(RectOf(canvas), ScreenPoint(MainFightCam.Get(), t->position()), MainFightCam.Get());
}

glm::vec2 Drop_WorldToUIPoint(engine::Transform* t) {
  engine::Transform* root = t ? t->Find("root") : nullptr;
  Camera* gui = GuiCameraSlot();
  RectTransform* canvas = UiCanvasRectSlot();
  if (!root || !MainFightCam) return glm::vec2(0.0f);
  // The match camera projects the world position, but the canvas belongs to the UI, so the second
  // step uses the UI camera.
  return LocalIn(canvas, ScreenPoint(MainFightCam.Get(), root->position()), gui);
}

glm::vec2 CalPositionAt(RectTransform* from, RectTransform* at) {
  Camera* gui = GuiCameraSlot();
  if (!from) return glm::vec2(0.0f);
  // The UI canvas is looked up only when `at` is null.
  return LocalIn(at ? at : UiCanvasRectSlot(), ScreenPoint(gui, from->position()), gui);
}

void GMD_SetBtnPoint(RectTransform* target, RectTransform* changed, engine::Transform* cameraTransform) {
  Camera* gui = GuiCameraSlot();
  RectTransform* canvas = UiCanvasRectSlot();
  Camera* other = cameraTransform ? cameraTransform->sceneObject()->GetComponent<Camera>() : nullptr;
  if (!target || !changed) return;
  // Both points are in the canvas's space, so a - c is the step from `changed` to `target`, and it
  // is added to the anchored position. With a (100, 50), c (40, 20) and anchored (10, 0), the new
  // local position is (70, 30, 0).
  const glm::vec2 a = LocalIn(canvas, ScreenPoint(other, target->position()), gui);
  const glm::vec2 c = LocalIn(canvas, ScreenPoint(gui, changed->position()), gui);
  const glm::vec2 anchored = changed->anchoredPosition();
  changed->SetLocalPosition(glm::vec3(a.x - c.x + anchored.x, a.y - c.y + anchored.y, 0.0f));
}

glm::vec2 ScreenPointToLocalPointInRectangle(RectTransform* rect, const glm::vec2& screenPoint) {
  if (!canvasCamera) canvasCamera = GuiCameraSlot();
  return LocalIn(rect, screenPoint, canvasCamera.Get());
}

}  // namespace KvUtil
