#pragma once
// The lazily filled slots of KvUtil's conversions: each is looked up (by its tag) on first
// use and then kept; a slot whose object has been destroyed counts as empty and is filled
// again on its next use. `canvasCamera` is one slot shared by WorldToUIPoint (which fills it
// with the match camera) and ScreenPointToLocalPointInRectangle (which fills it with the UI
// camera): whichever runs first decides it for both. Main thread only.
#include "engine/core/object.h"
#include "ui/kv_util_drop.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

namespace KvUtil {

inline engine::Ref<engine::Camera> canvasCamera;
inline engine::Ref<engine::Canvas> curCanvas;            // tagged "Respawn"
inline engine::Ref<engine::RectTransform> uiCanvasRect;  // the canvas tagged "Canvas"
inline engine::Ref<engine::Camera> guiCamera;            // tagged "GuiCamera"
inline engine::Ref<engine::Canvas> mainFightCanvas;      // tagged "BattleCanvas"
// The match camera; set with the match scene (MainFightCam, beside the drop test, is the
// main one).
inline engine::Ref<engine::Camera> FightCam;

// The slots, filled when empty (null when nothing carries the tag).
engine::Camera* GuiCameraSlot();
engine::RectTransform* UiCanvasRectSlot();
engine::Canvas* CurCanvasSlot();
engine::Canvas* MainFightCanvasSlot();

// The scripts' properties KvUtil.guiCamera and KvUtil.mainFightCanvas.
engine::Camera* GetGuiCamera();
void SetGuiCamera(engine::Camera* camera);
engine::Canvas* GetMainFightCanvas();
void SetMainFightCanvas(engine::Canvas* canvas);

}  // namespace KvUtil
