/*
 * Finds cameras and canvases by their scene tag and keeps them in the shared slots. The functions
 * ending in Slot search only while their slot is empty; the Get and Set functions use the slot as
 * it is, without a search.
 */
#include "ui/kv_util_slots.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace KvUtil {

namespace {

template <class T>
T* Tagged(const char* tag) {
  // Only the object returned for the tag is tried; if it lacks the component, the result is null.
  engine::SceneObject* o = engine::Engine::Get().scene().FindWithTag(tag);
  return o ? o->GetComponent<T>() : nullptr;
}

template <class T>
T* Fill(engine::Ref<T>& slot, const char* tag) {
  // A failed search leaves the slot empty, so the next call searches again.
  if (!slot) slot = Tagged<T>(tag);
  return slot.Get();
}

}  // namespace

engine::Camera* GuiCameraSlot() { return Fill(guiCamera, "GuiCamera"); }
engine::Canvas* CurCanvasSlot() { return Fill(curCanvas, "Respawn"); }
engine::Canvas* MainFightCanvasSlot() { return Fill(mainFightCanvas, "BattleCanvas"); }

engine::RectTransform* UiCanvasRectSlot() {
  if (!uiCanvasRect)
    if (auto* c = Tagged<engine::Canvas>("Canvas")) uiCanvasRect = dynamic_cast<engine::RectTransform*>(c->transform());
  return uiCanvasRect.Get();
}

engine::Camera* GetGuiCamera() { return guiCamera.Get(); }
void SetGuiCamera(engine::Camera* camera) { guiCamera = camera; }
engine::Canvas* GetMainFightCanvas() { return mainFightCanvas.Get(); }
void SetMainFightCanvas(engine::Canvas* canvas) { mainFightCanvas = canvas; }

}  // namespace KvUtil
