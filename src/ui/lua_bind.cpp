// UI classes for the scripts: the UI manager, the rectangle, camera, canvas and event-system
// types it hands out, the controls' values, KvUtil's screen and drop groups, KvLuaCallback.
#include <lua.hpp>

#include <stdexcept>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "framework/base.h"
#include "lua/binder.h"
#include "ui/kv_lua_callback.h"
#include "ui/kv_util_drop.h"
#include "ui/kv_util_screen.h"
#include "ui/ui_manager.h"

namespace lua::bind {

namespace {

using engine::Camera;
using engine::Canvas;
using engine::RectTransform;
using Tessel::UIManager;

glm::vec2 AnchorMin(RectTransform& r) { return r.anchorMin(); }
void SetAnchorMin(RectTransform& r, const glm::vec2& v) { r.SetAnchorMin(v); }
glm::vec2 AnchorMax(RectTransform& r) { return r.anchorMax(); }
void SetAnchorMax(RectTransform& r, const glm::vec2& v) { r.SetAnchorMax(v); }
glm::vec2 Pivot(RectTransform& r) { return r.pivot(); }
void SetPivot(RectTransform& r, const glm::vec2& v) { r.SetPivot(v); }
glm::vec2 Anchored(RectTransform& r) { return r.anchoredPosition(); }
void SetAnchored(RectTransform& r, const glm::vec2& v) { r.SetAnchoredPosition(v); }
glm::vec3 Anchored3D(RectTransform& r) { return r.anchoredPosition3D(); }
void SetAnchored3D(RectTransform& r, const glm::vec3& v) { r.SetAnchoredPosition3D(v); }
glm::vec2 SizeDelta(RectTransform& r) { return r.sizeDelta(); }
void SetSizeDelta(RectTransform& r, const glm::vec2& v) { r.SetSizeDelta(v); }
glm::vec2 OffsetMin(RectTransform& r) { return r.offsetMin(); }
void SetOffsetMin(RectTransform& r, const glm::vec2& v) { r.SetOffsetMin(v); }
glm::vec2 OffsetMax(RectTransform& r) { return r.offsetMax(); }
void SetOffsetMax(RectTransform& r, const glm::vec2& v) { r.SetOffsetMax(v); }
void SetSizeWithCurrentAnchors(RectTransform& r, int axis, float size) { r.SetSizeWithCurrentAnchors(axis, size); }
// (width, height) of the rectangle.
glm::vec2 RectSize(RectTransform& r) { return r.rect().size(); }

bool Orthographic(Camera& c) { return c.orthographic; }
void SetOrthographic(Camera& c, bool on) { c.orthographic = on; }
float OrthographicSize(Camera& c) { return c.orthographicSize; }
void SetOrthographicSize(Camera& c, float s) { c.orthographicSize = s; }
float FieldOfView(Camera& c) { return c.fieldOfView(); }
void SetFieldOfView(Camera& c, float f) { c.SetFieldOfView(f); }
float Depth(Camera& c) { return c.depth; }
void SetDepth(Camera& c, float d) { c.depth = d; }
int CullingMask(Camera& c) { return c.cullingMask; }
void SetCullingMask(Camera& c, int m) { c.cullingMask = m; }
int ClearFlags(Camera& c) { return static_cast<int>(c.clearFlags); }
void SetClearFlags(Camera& c, int f) {
  if (f < 1 || f > 4) throw std::invalid_argument("clearFlags: 1 skybox, 2 solid colour, 3 depth, 4 nothing");
  c.clearFlags = static_cast<engine::CameraClearFlags>(f);
}
glm::vec4 BackgroundColor(Camera& c) { return c.backgroundColor; }
void SetBackgroundColor(Camera& c, const glm::vec4& v) { c.backgroundColor = v; }

glm::vec4 SpriteColor(engine::SpriteRenderer& r) { return r.color; }
void SetSpriteColor(engine::SpriteRenderer& r, const glm::vec4& v) { r.color = v; }
bool FlipX(engine::SpriteRenderer& r) { return r.flipX; }
void SetFlipX(engine::SpriteRenderer& r, bool on) { r.flipX = on; }
bool FlipY(engine::SpriteRenderer& r) { return r.flipY; }
void SetFlipY(engine::SpriteRenderer& r, bool on) { r.flipY = on; }
std::string SortingLayerName(engine::SpriteRenderer& r) { return r.sortingLayerName; }
void SetSortingLayerName(engine::SpriteRenderer& r, const std::string& n) { r.sortingLayerName = n; }
int SpriteSortingOrder(engine::SpriteRenderer& r) { return r.sortingOrder; }
void SetSpriteSortingOrder(engine::SpriteRenderer& r, int o) { r.sortingOrder = o; }

glm::vec3 WorldToScreenPoint(Camera& c, const glm::vec3& p) { return c.WorldToScreenPoint(p); }
glm::vec3 ScreenToWorldPoint(Camera& c, const glm::vec3& p) { return c.ScreenToWorldPoint(p); }

Camera* WorldCameraOf(Canvas& c) { return c.worldCamera(); }
void SetWorldCameraOf(Canvas& c, Camera* cam) { c.SetWorldCamera(cam); }
int SortingOrder(Canvas& c) { return c.sortingOrder(); }
void SetSortingOrder(Canvas& c, int o) { c.SetSortingOrder(o); }
float ScaleFactor(Canvas& c) { return c.scaleFactor(); }

engine::RectTransform* GetSubRoot(UIManager& m, const std::string& name) { return m.getSubRoot(name); }
engine::Transform* GetRoot(UIManager& m) { return m.getRoot(); }
engine::SceneObject* GetMainCamera(UIManager& m) { return m.getMainCamera(); }
float GetRootWidth(UIManager& m) { return m.GetRootWidth(); }
void IgnoreEvent(UIManager& m, bool on) { m.IgnoreEvent(on); }
void BattleStart(UIManager& m, bool on) { m.BattleStart(on); }
void SetClickEffect(UIManager& m, const glm::vec3& p) { m.SetClickEffect(p); }
void PreLoad(UIManager& m, Function fun) { m.PreLoad(std::move(fun)); }
bool Interactable(engine::Selectable& s) { return s.interactable(); }
void SetInteractable(engine::Selectable& s, bool on) { s.SetInteractable(on); }
bool IsOn(engine::Toggle& t) { return t.isOn(); }
void SetIsOn(engine::Toggle& t, bool on) { t.SetIsOn(on); }
float SliderValue(engine::Slider& s) { return s.value(); }
void SetSliderValue(engine::Slider& s, float v) { s.SetValue(v); }
float MinValue(engine::Slider& s) { return s.minValue(); }
void SetMinValue(engine::Slider& s, float v) { s.SetMinValue(v); }
float MaxValue(engine::Slider& s) { return s.maxValue(); }
void SetMaxValue(engine::Slider& s, float v) { s.SetMaxValue(v); }
bool WholeNumbers(engine::Slider& s) { return s.wholeNumbers(); }
void SetWholeNumbers(engine::Slider& s, bool on) { s.SetWholeNumbers(on); }
float NormalizedValue(engine::Slider& s) { return s.normalizedValue(); }
void SetNormalizedValue(engine::Slider& s, float v) { s.SetNormalizedValue(v); }
std::string FieldText(engine::InputField& f) { return f.text(); }
void SetFieldText(engine::InputField& f, const std::string& t) { f.SetText(t); }
int CharacterLimit(engine::InputField& f) { return f.characterLimit(); }
void SetCharacterLimit(engine::InputField& f, int n) { f.SetCharacterLimit(n); }
bool IsFocused(engine::InputField& f) { return f.isFocused(); }
void ActivateInputField(engine::InputField& f) { f.ActivateInputField(); }
void DeactivateInputField(engine::InputField& f) { f.DeactivateInputField(); }
glm::vec2 NormalizedPosition(engine::ScrollRect& r) { return r.normalizedPosition(); }
void SetNormalizedPosition(engine::ScrollRect& r, const glm::vec2& v) { r.SetNormalizedPosition(v); }
float VerticalPosition(engine::ScrollRect& r) { return r.verticalNormalizedPosition(); }
void SetVerticalPosition(engine::ScrollRect& r, float v) { r.SetVerticalNormalizedPosition(v); }
float HorizontalPosition(engine::ScrollRect& r) { return r.horizontalNormalizedPosition(); }
void SetHorizontalPosition(engine::ScrollRect& r, float v) { r.SetHorizontalNormalizedPosition(v); }
glm::vec2 ScrollVelocity(engine::ScrollRect& r) { return r.velocity(); }
void StopMovement(engine::ScrollRect& r) { r.StopMovement(); }
void Init(UIManager& m) { m.Init(); }
void Reset(UIManager& m) { m.Reset(); }
void Clear(UIManager& m) { m.Clear(); }

engine::Transform* ModelRoot(UIManager& m) { return m.ModelRoot.Get(); }
void SetModelRoot(UIManager& m, engine::Transform* t) { m.ModelRoot = t; }
Canvas* UICanvas(UIManager& m) { return m.UICanvas.Get(); }
void SetUICanvas(UIManager& m, Canvas* c) { m.UICanvas = c; }
std::vector<std::string> BtList(UIManager& m) { return m.BtList; }
void SetBtList(UIManager& m, std::vector<std::string> v) { m.BtList = std::move(v); }
std::vector<int32_t> ListComplete(UIManager& m) { return m.ListComplete; }
void SetListComplete(UIManager& m, std::vector<int32_t> v) { m.ListComplete = std::move(v); }
Camera* UICamera(UIManager& m) { return m.UICamera(); }
void SetUICamera(UIManager& m, Camera* c) { m.SetUICamera(c); }
Camera* WorldCamera(UIManager& m) { return m.WorldCamera(); }
void SetWorldCamera(UIManager& m, Camera* c) { m.SetWorldCamera(c); }
Camera* ClanCamera(UIManager& m) { return m.ClanCamera(); }
void SetClanCamera(UIManager& m, Camera* c) { m.SetClanCamera(c); }
engine::EventSystem* UIEvent(UIManager& m) { return m.UIEvent.Get(); }
void SetUIEvent(UIManager& m, engine::EventSystem* e) { m.UIEvent = e; }
engine::Transform* TowerCamera(UIManager& m) { return m.towerCamera(); }
engine::Component* Pool(UIManager& m) { return m.Pool(); }

}  // namespace

void Ui(State& s) {
  Class<RectTransform>(s, "RectTransform")
      .Base<engine::Transform>("Transform")
      .Property<&AnchorMin, &SetAnchorMin>("anchorMin")
      .Property<&AnchorMax, &SetAnchorMax>("anchorMax")
      .Property<&Pivot, &SetPivot>("pivot")
      .Property<&Anchored, &SetAnchored>("anchoredPosition")
      .Property<&Anchored3D, &SetAnchored3D>("anchoredPosition3D")
      .Property<&SizeDelta, &SetSizeDelta>("sizeDelta")
      .Property<&OffsetMin, &SetOffsetMin>("offsetMin")
      .Property<&OffsetMax, &SetOffsetMax>("offsetMax")
      .Property<&RectSize>("rectSize")
      .Method<&SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors");

  Class<Camera>(s, "Camera")
      .Base<engine::Component>("Component")
      .Property<&Orthographic, &SetOrthographic>("orthographic")
      .Property<&OrthographicSize, &SetOrthographicSize>("orthographicSize")
      .Property<&FieldOfView, &SetFieldOfView>("fieldOfView")
      .Property<&Depth, &SetDepth>("depth")
      .Property<&CullingMask, &SetCullingMask>("cullingMask")
      .Property<&ClearFlags, &SetClearFlags>("clearFlags")
      .Property<&BackgroundColor, &SetBackgroundColor>("backgroundColor")
      .Method<&WorldToScreenPoint>("WorldToScreenPoint")
      .Method<&ScreenToWorldPoint>("ScreenToWorldPoint");

  Class<engine::SpriteRenderer>(s, "SpriteRenderer")
      .Base<engine::Component>("Component")
      .Property<&SpriteColor, &SetSpriteColor>("color")
      .Property<&FlipX, &SetFlipX>("flipX")
      .Property<&FlipY, &SetFlipY>("flipY")
      .Property<&SortingLayerName, &SetSortingLayerName>("sortingLayerName")
      .Property<&SpriteSortingOrder, &SetSpriteSortingOrder>("sortingOrder");
  Class<engine::RectMask2D>(s, "RectMask2D").Base<engine::Component>("Component");

  Class<Canvas>(s, "Canvas")
      .Base<engine::Component>("Component")
      .Property<&WorldCameraOf, &SetWorldCameraOf>("worldCamera")
      .Property<&SortingOrder, &SetSortingOrder>("sortingOrder")
      .Property<&ScaleFactor>("scaleFactor");

  Class<engine::EventSystem>(s, "EventSystem").Base<engine::Component>("Component");

  // The controls' values; their listeners are bound by the scripts' behaviours.
  Class<engine::Selectable>(s, "Selectable")
      .Base<engine::Component>("Component")
      .Property<&Interactable, &SetInteractable>("interactable");
  Class<engine::Button>(s, "Button").Base<engine::Selectable>("Selectable");
  Class<engine::Toggle>(s, "Toggle").Base<engine::Selectable>("Selectable").Property<&IsOn, &SetIsOn>("isOn");
  Class<engine::Slider>(s, "Slider")
      .Base<engine::Selectable>("Selectable")
      .Property<&SliderValue, &SetSliderValue>("value")
      .Property<&MinValue, &SetMinValue>("minValue")
      .Property<&MaxValue, &SetMaxValue>("maxValue")
      .Property<&WholeNumbers, &SetWholeNumbers>("wholeNumbers")
      .Property<&NormalizedValue, &SetNormalizedValue>("normalizedValue");
  Class<engine::InputField>(s, "InputField")
      .Base<engine::Selectable>("Selectable")
      .Property<&FieldText, &SetFieldText>("text")
      .Property<&CharacterLimit, &SetCharacterLimit>("characterLimit")
      .Property<&IsFocused>("isFocused")
      .Method<&ActivateInputField>("ActivateInputField")
      .Method<&DeactivateInputField>("DeactivateInputField");
  Class<engine::ScrollRect>(s, "ScrollRect")
      .Base<engine::Component>("Component")
      .Property<&NormalizedPosition, &SetNormalizedPosition>("normalizedPosition")
      .Property<&VerticalPosition, &SetVerticalPosition>("verticalNormalizedPosition")
      .Property<&HorizontalPosition, &SetHorizontalPosition>("horizontalNormalizedPosition")
      .Property<&ScrollVelocity>("velocity")
      .Method<&StopMovement>("StopMovement");

  // TODO(ui): also a LuaBehaviour (its binding operations) once that class is in.
  Class<UIManager>(s, "Tessel.UIManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Method<&Init>("Init")
      .Method<&Reset>("Reset")
      .Method<&GetSubRoot>("getSubRoot")
      .Method<&GetRoot>("getRoot")
      .Method<&GetMainCamera>("getMainCamera")
      .Method<&GetRootWidth>("GetRootWidth")
      .Method<&IgnoreEvent>("IgnoreEvent")
      .Method<&BattleStart>("BattleStart")
      .Method<&SetClickEffect>("SetClickEffect")
      .Method<&PreLoad>("PreLoad")
      .Method<&Clear>("Clear")
      .Property<&ModelRoot, &SetModelRoot>("ModelRoot")
      .Property<&UICanvas, &SetUICanvas>("UICanvas")
      .Property<&BtList, &SetBtList>("BtList")
      .Property<&ListComplete, &SetListComplete>("ListComplete")
      .Property<&UICamera, &SetUICamera>("UICamera")
      .Property<&WorldCamera, &SetWorldCamera>("WorldCamera")
      .Property<&ClanCamera, &SetClanCamera>("ClanCamera")
      .Property<&UIEvent, &SetUIEvent>("UIEvent")
      .Property<&TowerCamera>("towerCamera")
      .Property<&Pool>("Pool");

  StaticClass(s, "KvUtil")
      .Static<&KvUtil::AdpScreen>("AdpScreen")
      .Static<&KvUtil::screenAspaceVal>("screenAspaceVal")
      .Static<&KvUtil::GetScreenWidth>("GetScreenWidth")
      .Static<&KvUtil::GetScreenHight>("GetScreenHight")
      .Static<&KvUtil::CheckDropRay>("CheckDropRay")
      .Static<&KvUtil::SetFightDropMask>("SetFightDropMask");

  StaticClass(s, "KvLuaCallback")
      .Static<&KvLuaCallback::GetPointerPosition>("GetPointerPosition")
      .Static<&KvLuaCallback::GetScreenWidth>("GetScreenWidth")
      .Static<&KvLuaCallback::GetScreenHeight>("GetScreenHeight");
}

}  // namespace lua::bind
