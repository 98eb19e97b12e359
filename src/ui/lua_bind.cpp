// UI classes for the scripts: the UI manager, the behaviours panels bind their controls
// with, the rectangle, camera, canvas and event-system types they hand out, the controls'
// values, the pointer data of events, KvUtil's screen and drop groups, KvLuaCallback,
// TweenHelper and the tweens it hands out.
#include <lua.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/render/grid.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "lua/value.h"
#include "assets/object_pool_manager.h"
#include "framework/base.h"
#include "lua/binder.h"
#include "ui/drag_behaviour.h"
#include "ui/drop_behaviour.h"
#include "ui/event_trigger_listener.h"
#include "ui/kv_lua_callback.h"
#include "ui/lua_behaviour.h"
#include "ui/kv_util_drop.h"
#include "engine/render/video_player.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/list_view.h"
#include "ui/black_panel.h"
#include "ui/delay_auto_layout.h"
#include "ui/enhanced_controller.h"
#include "ui/global_tip.h"
#include "ui/kv_util_objects.h"
#include "ui/loading.h"
#include "ui/qie_ping.h"
#include "engine/render/animator.h"
#include "ui/show_fps.h"
#include "ui/video.h"
#include "ui/kv_util_screen.h"
#include "ui/kv_util_slots.h"
#include "ui/kv_util_ui_point.h"
#include "ui/tween_helper.h"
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
Tessel::ObjectPoolManager* Pool(UIManager& m) { return m.Pool(); }

// The behaviours' operations take a missing or destroyed object, or a missing function, and
// do nothing (the operation's own checks), so these wrappers take nil for both.
using engine::SceneObject;
using Tessel::DragBehaviour;
using Tessel::DropBehaviour;
using Tessel::EventTriggerListener;
using Tessel::LuaBehaviour;

// AddClick(go, f [, isPlay | args]): a table as third argument is the args overload.
void AddClick(LuaBehaviour& b, SceneObject* go, Function f, std::optional<Value> third) {
  if (third && third->isRef() && third->AsRef()->type() == LUA_TTABLE)
    b.AddClick(go, std::move(f), *third->AsRef());
  else
    b.AddClick(go, std::move(f), third && third->AsBool());
}
void ReAddClick(LuaBehaviour& b, SceneObject* go, Function f, std::optional<Value> third) {
  if (third && third->isRef() && third->AsRef()->type() == LUA_TTABLE)
    b.ReAddClick(go, std::move(f), *third->AsRef());
  else
    b.ReAddClick(go, std::move(f), third && third->AsBool());
}
void AddToggleClick(LuaBehaviour& b, SceneObject* go, Function f) { b.AddToggleClick(go, std::move(f)); }
void AddInputCommit(LuaBehaviour& b, SceneObject* go, Function f) { b.AddInputCommit(go, std::move(f)); }
void AddSliderChange(LuaBehaviour& b, SceneObject* go, Function f) { b.AddSliderChange(go, std::move(f)); }
void AddValueChange(LuaBehaviour& b, SceneObject* go, Function f) { b.AddValueChange(go, std::move(f)); }
void AddPointerDown(LuaBehaviour& b, SceneObject* go, Function f) { b.AddPointerDown(go, std::move(f)); }
void AddPointerUp(LuaBehaviour& b, SceneObject* go, Function f) { b.AddPointerUp(go, std::move(f)); }
void AddDrag(LuaBehaviour& b, SceneObject* go, Function f, std::optional<std::string> panel) {
  if (panel)
    b.AddDrag(go, std::move(f), *panel);
  else
    b.AddDrag(go, std::move(f));
}
// AddBeginDrag(obj, f [, isTrue, scroll]): the list as its scroll view or its object.
void AddBeginDrag(LuaBehaviour& b, SceneObject* go, Function f, std::optional<Value> isTrue,
                  std::optional<Value> scroll) {
  if (isTrue || scroll)
    b.AddBeginDrag(go, std::move(f), isTrue && isTrue->AsBool(), scroll ? scroll->AsObject() : nullptr);
  else
    b.AddBeginDrag(go, std::move(f));
}
void AddEndDrag(LuaBehaviour& b, SceneObject* go, Function f) { b.AddEndDrag(go, std::move(f)); }
void AddDrop(LuaBehaviour& b, SceneObject* go, Function f) { b.AddDrop(go, std::move(f)); }
void PCall(LuaBehaviour& b, SceneObject* go) { b.PCall(go); }
void RemoveClick(LuaBehaviour& b, SceneObject* go) { b.RemoveClick(go); }
void ClearClick(LuaBehaviour& b) { b.ClearClick(); }
void ClearValueChange(LuaBehaviour& b) { b.ClearValueChange(); }
// Get(go) and Get(transform): the object's EventTriggerListener, added when missing.
EventTriggerListener* ListenerOf(engine::Object* o) {
  if (auto* go = dynamic_cast<SceneObject*>(o)) return EventTriggerListener::Get(go);
  if (auto* c = dynamic_cast<engine::Component*>(o)) return EventTriggerListener::Get(c->sceneObject());
  return nullptr;
}
EventTriggerListener* BehaviourGet(LuaBehaviour&, engine::Object* o) { return ListenerOf(o); }
std::string Types() { return LuaBehaviour::Types(); }
std::optional<std::vector<Value>> BehaviourCallMethod(LuaBehaviour& b, const std::string& func,
                                                      std::optional<std::vector<Value>> args) {
  return b.CallMethod(func, args ? *args : std::vector<Value>{});
}
std::string Data(LuaBehaviour& b) { return b.data; }
void SetData(LuaBehaviour& b, const std::string& d) { b.data = d; }
// The number of slots of scrollrects, emptied ones included.
int ScrollrectCount(LuaBehaviour& b) { return static_cast<int>(b.scrollrects.size()); }

void SetMask(DragBehaviour& d, bool on, engine::ScrollRect* list) { d.SetMask(on, list); }
void SetDrag(DragBehaviour& d, Function f) { d.SetDrag(std::move(f)); }
void SetBeginDrag(DragBehaviour& d, Function f) { d.SetBeginDrag(std::move(f)); }
void SetEndDrag(DragBehaviour& d, Function f) { d.SetEndDrag(std::move(f)); }
void SetGO(DragBehaviour& d, SceneObject* o) { d.SetGO(o); }
void SetCanvas(DragBehaviour& d, const std::string& panel) { d.SetCanvas(panel); }
bool NeedPanDing(DragBehaviour& d) { return d.needPanDing; }
bool DragMask(DragBehaviour& d) { return d.mask; }
int CheckMask(DragBehaviour& d) { return d.checkMask; }
Canvas* DragCanvas(DragBehaviour& d) { return d.canvas.Get(); }
void SetDrop(DropBehaviour& d, Function f) { d.SetDrop(std::move(f)); }

glm::vec4 GraphicColor(engine::Graphic& g) { return g.color(); }
void SetGraphicColor(engine::Graphic& g, const glm::vec4& c) { g.SetColor(c); }
bool RaycastTarget(engine::Graphic& g) { return g.raycastTarget; }
void SetRaycastTarget(engine::Graphic& g, bool on) { g.raycastTarget = on; }
std::string TextOf(engine::Text& t) { return t.text(); }
void SetTextOf(engine::Text& t, const std::string& s) { t.SetText(s); }
int FontSize(engine::Text& t) { return t.fontSize(); }
void SetFontSize(engine::Text& t, int size) { t.SetFontSize(size); }
float ImageFill(engine::Image& i) { return i.fillAmount(); }
void SetImageFill(engine::Image& i, float f) { i.SetFillAmount(f); }

int PointerId(engine::PointerEventData& d) { return d.pointerId; }
glm::vec2 PointerPosition(engine::PointerEventData& d) { return d.position; }
glm::vec2 PointerDelta(engine::PointerEventData& d) { return d.delta; }
glm::vec2 PressPosition(engine::PointerEventData& d) { return d.pressPosition; }
glm::vec2 ScrollDelta(engine::PointerEventData& d) { return d.scrollDelta; }
SceneObject* PointerEnter(engine::PointerEventData& d) { return d.pointerEnter.Get(); }
SceneObject* PointerPress(engine::PointerEventData& d) { return d.pointerPress.Get(); }
SceneObject* PointerDrag(engine::PointerEventData& d) { return d.pointerDrag.Get(); }
SceneObject* PointerCurrent(engine::PointerEventData& d) { return d.pointerCurrentRaycast.gameObject.Get(); }
bool PointerDragging(engine::PointerEventData& d) { return d.dragging; }
int ClickCount(engine::PointerEventData& d) { return d.clickCount; }

glm::vec4 LayoutPadding(engine::LayoutGroup& g) { return g.paddingValues(); }
void SetLayoutPadding(engine::LayoutGroup& g, const glm::vec4& v) { g.SetPaddingValues(v); }
int ChildAlignment(engine::LayoutGroup& g) { return static_cast<int>(g.childAlignment); }
void SetChildAlignment(engine::LayoutGroup& g, int a) {
  if (a < 0 || a > 8) throw std::invalid_argument("childAlignment: 0 (upper left) to 8 (lower right)");
  g.childAlignment = static_cast<engine::TextAnchor>(a);
  g.SetLayoutDirty();
}
int GridConstraint(engine::GridLayoutGroup& g) { return static_cast<int>(g.constraint); }
void SetGridConstraint(engine::GridLayoutGroup& g, int c) {
  if (c < 0 || c > 2) throw std::invalid_argument("constraint: 0 flexible, 1 fixed columns, 2 fixed rows");
  g.constraint = static_cast<engine::GridLayoutGroup::Constraint>(c);
  g.SetLayoutDirty();
}
void ReloadList(engine::RecyclingListView& l, std::optional<float> factor) { l.ReloadData(factor.value_or(0.0f)); }
float ListScroll(engine::RecyclingListView& l) { return l.ScrollPosition(); }
void SetListScroll(engine::RecyclingListView& l, float p) {
  l.SetScrollPosition(p);
  l.RefreshActiveCells();
}
float ListScrollSize(engine::RecyclingListView& l) { return l.ScrollSize(); }
int ListCount(engine::RecyclingListView& l) { return l.NumberOfCells(); }
int ListActive(engine::RecyclingListView& l) { return l.ActiveCellCount(); }
int ListCreated(engine::RecyclingListView& l) { return l.CreatedCellCount(); }
int CellCount(Tessel::EnhancedController& c, engine::RecyclingListView* l) { return l ? c.GetNumberOfCells(*l) : 0; }
float CellSize(Tessel::EnhancedController& c, engine::RecyclingListView* l, int i) {
  return l ? c.GetCellViewSize(*l, i) : 0.0f;
}
engine::ListCellView* CellViewOf(Tessel::EnhancedController& c, engine::RecyclingListView* l, int d, int i) {
  return l ? c.GetCellView(*l, d, i) : nullptr;
}
// The component's type name, also asked of the class itself (GlobalTip.Types()).
template <class T>
std::string TypeNameOf() {
  return std::string(T::kTypeName);
}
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

  Class<engine::Graphic>(s, "Graphic")
      .Base<engine::Component>("Component")
      .Property<&GraphicColor, &SetGraphicColor>("color")
      .Property<&RaycastTarget, &SetRaycastTarget>("raycastTarget");
  Class<engine::Image>(s, "Image").Base<engine::Graphic>("Graphic").Property<&ImageFill, &SetImageFill>("fillAmount");
  Class<engine::Text>(s, "Text")
      .Base<engine::Graphic>("Graphic")
      .Property<&TextOf, &SetTextOf>("text")
      .Property<&FontSize, &SetFontSize>("fontSize");

  // What event listeners hand the scripts: a copy of the pointer's data at that event.
  Class<engine::PointerEventData>(s, "PointerEventData")
      .Property<&PointerId>("pointerId")
      .Property<&PointerPosition>("position")
      .Property<&PointerDelta>("delta")
      .Property<&PressPosition>("pressPosition")
      .Property<&ScrollDelta>("scrollDelta")
      .Property<&PointerEnter>("pointerEnter")
      .Property<&PointerPress>("pointerPress")
      .Property<&PointerDrag>("pointerDrag")
      .Property<&PointerCurrent>("pointerCurrentRaycast")
      .Property<&PointerDragging>("dragging")
      .Property<&ClickCount>("clickCount");

  Class<EventTriggerListener>(s, "Tessel.EventTriggerListener")
      .Base<engine::Component>("Component")
      .Static<&ListenerOf>("Get");
  Class<DragBehaviour>(s, "Tessel.DragBehaviour")
      .Base<engine::Component>("Component")
      .Method<&SetMask>("SetMask")
      .Method<&SetDrag>("SetDrag")
      .Method<&SetBeginDrag>("SetBeginDrag")
      .Method<&SetEndDrag>("SetEndDrag")
      .Method<&SetGO>("SetGO")
      .Method<&SetCanvas>("SetCanvas")
      .Property<&NeedPanDing>("needPanDing")
      .Property<&DragMask>("mask")
      .Property<&CheckMask>("checkMask")
      .Property<&DragCanvas>("canvas");
  Class<DropBehaviour>(s, "Tessel.DropBehaviour").Base<engine::Component>("Component").Method<&SetDrop>("SetDrop");

  Class<LuaBehaviour>(s, "Tessel.LuaBehaviour")
      .Base<Tessel::Base>("Tessel.Base")
      .Method<&AddClick>("AddClick")
      .Method<&ReAddClick>("ReAddClick")
      .Method<&AddToggleClick>("AddToggleClick")
      .Method<&AddInputCommit>("AddInputCommit")
      .Method<&AddSliderChange>("AddSliderChange")
      .Method<&AddValueChange>("AddValueChange")
      .Method<&AddPointerDown>("AddPointerDown")
      .Method<&AddPointerUp>("AddPointerUp")
      .Method<&AddDrag>("AddDrag")
      .Method<&AddBeginDrag>("AddBeginDrag")
      .Method<&AddEndDrag>("AddEndDrag")
      .Method<&AddDrop>("AddDrop")
      .Method<&PCall>("PCall")
      .Method<&RemoveClick>("RemoveClick")
      .Method<&ClearClick>("ClearClick")
      .Method<&ClearValueChange>("ClearValueChange")
      .Method<&BehaviourGet>("Get")
      .Method<&BehaviourCallMethod>("CallMethod")
      .Static<&Types>("Types")
      .Property<&Data, &SetData>("data")
      .Property<&ScrollrectCount>("scrollrectCount");

  Class<UIManager>(s, "Tessel.UIManager")
      .Base<LuaBehaviour>("Tessel.LuaBehaviour")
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
      .Static<&KvUtil::SetLiuHaiStat>("SetLiuHaiStat")
      .Static<&KvUtil::ShowFPS>("ShowFPS")
      .Static<&KvUtil::AddCanvasGroupComment>("AddCanvasGroupComment")
      .Static<&KvUtil::WorldToScreenPoint>("WorldToScreenPoint")
      .Static<&KvUtil::WorldToUIPoint>("WorldToUIPoint")
      .Static<&KvUtil::Main_WorldToUIPoint>("Main_WorldToUIPoint")
      .Static<&KvUtil::Drop_WorldToUIPoint>("Drop_WorldToUIPoint")
      .Static<&KvUtil::CalPositionAt>("CalPositionAt")
      .Static<&KvUtil::GMD_SetBtnPoint>("GMD_SetBtnPoint")
      .Static<&KvUtil::ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle")
      .Static<&KvUtil::Vector3IntMapPos>("Vector3IntMapPos")
      .Static<&KvUtil::GetTexture2D>("GetTexture2D")
      .Static<&KvUtil::Texture2Sprite>("Texture2Sprite")
      .Static<&KvUtil::Bezier>("Bezier")
      .Static<&KvUtil::SetBezier>("SetBezier")
      .Static<&KvUtil::GetAnimatorInChildren>("GetAnimatorInChildren")
      .Static<&KvUtil::GetTransRect>("GetTransRect")
      .Static<&KvUtil::SafeSetPos>("SafeSetPos")
      .Static<&KvUtil::u_SetChildPos>("u_SetChildPos")
      .Static<&KvUtil::u_SetSizeDelta>("u_SetSizeDelta")
      .Static<&KvUtil::u_SetPosTran>("u_SetPosTran")
      .StaticProperty<&KvUtil::GetGuiCamera, &KvUtil::SetGuiCamera>("guiCamera")
      .StaticProperty<&KvUtil::GetMainFightCanvas, &KvUtil::SetMainFightCanvas>("mainFightCanvas")
      .Static<&KvUtil::SetFightDropMask>("SetFightDropMask");

  // Engine pieces the widgets stand on.
  Class<engine::LayoutGroup>(s, "LayoutGroup")
      .Base<engine::Component>("Component")
      .Property<&LayoutPadding, &SetLayoutPadding>("padding")
      .Property<&ChildAlignment, &SetChildAlignment>("childAlignment")
      .Method<&engine::LayoutGroup::SetLayoutDirty>("SetLayoutDirty");
  Class<engine::HorizontalOrVerticalLayoutGroup>(s, "HorizontalOrVerticalLayoutGroup")
      .Base<engine::LayoutGroup>("LayoutGroup")
      .Field<&engine::HorizontalOrVerticalLayoutGroup::spacing>("spacing")
      .Field<&engine::HorizontalOrVerticalLayoutGroup::childControlWidth>("childControlWidth")
      .Field<&engine::HorizontalOrVerticalLayoutGroup::childControlHeight>("childControlHeight");
  Class<engine::HorizontalLayoutGroup>(s, "HorizontalLayoutGroup")
      .Base<engine::HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup");
  Class<engine::VerticalLayoutGroup>(s, "VerticalLayoutGroup")
      .Base<engine::HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup");
  Class<engine::GridLayoutGroup>(s, "GridLayoutGroup")
      .Base<engine::LayoutGroup>("LayoutGroup")
      .Field<&engine::GridLayoutGroup::cellSize>("cellSize")
      .Field<&engine::GridLayoutGroup::spacing>("spacing")
      .Property<&GridConstraint, &SetGridConstraint>("constraint")
      .Field<&engine::GridLayoutGroup::constraintCount>("constraintCount");
  Class<engine::ListCellView>(s, "ListCellView")
      .Base<engine::Component>("Component")
      .Field<&engine::ListCellView::cellIdentifier>("cellIdentifier")
      .ReadOnlyField<&engine::ListCellView::dataIndex>("dataIndex")
      .ReadOnlyField<&engine::ListCellView::cellIndex>("cellIndex");
  Class<engine::RecyclingListView>(s, "RecyclingListView")
      .Base<engine::Component>("Component")
      .Field<&engine::RecyclingListView::spacing>("spacing")
      .Method<&ReloadList>("ReloadData")
      .Method<&engine::RecyclingListView::ClearAll>("ClearAll")
      .Method<&engine::RecyclingListView::JumpToDataIndex>("JumpToDataIndex")
      .Property<&ListScroll, &SetListScroll>("ScrollPosition")
      .Property<&ListScrollSize>("ScrollSize")
      .Property<&ListCount>("NumberOfCells")
      .Property<&ListActive>("ActiveCellCount")
      .Property<&ListCreated>("CreatedCellCount");
  // The common widgets.
  using namespace Tessel;
  Class<GlobalTip>(s, "Tessel.GlobalTip")
      .Base<engine::Component>("Component")
      .Method<&GlobalTip::Types>("Types")
      .Static<&TypeNameOf<GlobalTip>>("Types")
      .Method<&GlobalTip::RegisterCallBack>("RegisterCallBack")
      .Method<&GlobalTip::TriggerTick>("TriggerTick")
      .Method<&GlobalTip::RegisterClickCB>("RegisterClickCB")
      .Static<&GlobalTip::GetFirstCastObject>("GetFirstCastObject")
      .Field<&GlobalTip::_waitTime>("_waitTime")
      .Field<&GlobalTip::_isUpdate>("_isUpdate")
      .Field<&GlobalTip::closeRect>("closeRect")
      .Field<&GlobalTip::_equalObj>("_equalObj");
  Class<BlackPanel>(s, "Tessel.BlackPanel")
      .Base<engine::Component>("Component")
      .Method<&BlackPanel::UpdateScreen>("UpdateScreen");
  Class<Loading>(s, "Tessel.Loading")
      .Base<engine::Component>("Component")
      .Method<&Loading::Show>("Show")
      .Method<&Loading::Hide>("Hide");
  Class<QiePing>(s, "Tessel.QiePing")
      .Base<engine::Component>("Component")
      .Method<&QiePing::playAnim1>("playAnim1")
      .Method<&QiePing::playAnim2>("playAnim2")
      .Field<&QiePing::hei>("hei")
      .Field<&QiePing::play1>("play1")
      .Field<&QiePing::play2>("play2")
      .Field<&QiePing::animator>("animator")
      .Field<&QiePing::tdelta>("tdelta");
  Class<EnhancedController>(s, "Tessel.EnhancedController")
      .Base<engine::Component>("Component")
      .Method<&EnhancedController::InitDelegate>("InitDelegate")
      .Method<&EnhancedController::RegisterGetCount>("RegisterGetCount")
      .Method<&EnhancedController::RegisterSetSize>("RegisterSetSize")
      .Method<&EnhancedController::RegisterGetSize>("RegisterGetSize")
      .Method<&EnhancedController::RegisterRefresh>("RegisterRefresh")
      .Method<&CellCount>("GetNumberOfCells")
      .Method<&CellSize>("GetCellViewSize")
      .Method<&CellViewOf>("GetCellView")
      .Method<&EnhancedController::AddNewRow>("AddNewRow")
      .Method<&EnhancedController::ResizeScroller>("ResizeScroller")
      .Method<&EnhancedController::GetTypes>("GetTypes")
      .Static<&TypeNameOf<EnhancedController>>("GetTypes")
      .Field<&EnhancedController::_scroller>("_scroller")
      .Field<&EnhancedController::_cellViewTemplate>("_cellViewTemplate");
  Class<ChatCell>(s, "Tessel.ChatCell")
      .Base<engine::ListCellView>("ListCellView")
      .Field<&ChatCell::headOffset>("headOffset")
      .Field<&ChatCell::nameOffset>("nameOffset")
      .Field<&ChatCell::msgOffset>("msgOffset")
      .Field<&ChatCell::talkOffset>("talkOffset")
      .Field<&ChatCell::headIcon>("headIcon")
      .Field<&ChatCell::nameRect>("nameRect")
      .Field<&ChatCell::bgText>("bgText")
      .Field<&ChatCell::chatText>("chatText")
      .Field<&ChatCell::chatBG>("chatBG")
      .Field<&ChatCell::sysText>("sysText")
      .Field<&ChatCell::clanText>("clanText")
      .Field<&ChatCell::medalRect>("medalRect")
      .Method<&ChatCell::GetChatLenght>("GetChatLenght")
      .Method<&ChatCell::ClanTextFunc>("ClanTextFunc")
      .Method<&ChatCell::MedalRectFunc>("MedalRectFunc");
  Class<DelayAutoLayout>(s, "Tessel.DelayAutoLayout")
      .Base<engine::Component>("Component")
      .Method<&DelayAutoLayout::Refresh>("Refresh")
      .Field<&DelayAutoLayout::group>("group")
      .Field<&DelayAutoLayout::layoutType>("layoutType");
  Class<video>(s, "Tessel.video")
      .Base<engine::Component>("Component")
      .Method<&video::OnVideoStop>("OnVideoStop")
      .Field<&video::mvideo>("mvideo");
  Class<ShowFPS>(s, "Tessel.ShowFPS")
      .Base<engine::Component>("Component")
      .Field<&ShowFPS::f_UpdateInterval>("f_UpdateInterval")
      .ReadOnlyField<&ShowFPS::f_Fps>("f_Fps");
  Class<engine::Tween>(s, "Tween").Base<engine::Object>("Object");
  StaticClass(s, "TweenHelper")
      .Static<&TweenHelper::MoveXYZ>("MoveXYZ")
      .Static<&TweenHelper::Move>("Move")
      .Static<&TweenHelper::Move2>("Move2")
      .Static<&TweenHelper::Size>("Size")
      .Static<&TweenHelper::ScaleXYZ>("ScaleXYZ")
      .Static<&TweenHelper::Scale>("Scale")
      .Static<&TweenHelper::Scale2>("Scale2")
      .Static<&TweenHelper::Text>("Text")
      .Static<&TweenHelper::ChineseText>("ChineseText")
      .Static<&TweenHelper::Number>("Number")
      .Static<&TweenHelper::NumberEase>("NumberEase")
      .Static<&TweenHelper::Empty>("Empty")
      .Static<&TweenHelper::Path>("Path")
      .Static<&TweenHelper::Fade>("Fade")
      .Static<&TweenHelper::Pause>("Pause")
      .Static<&TweenHelper::KillAll>("KillAll")
      .Static<&TweenHelper::Kill>("Kill");

  StaticClass(s, "KvLuaCallback")
      .Static<&KvLuaCallback::GetPointerPosition>("GetPointerPosition")
      .Static<&KvLuaCallback::GetScreenWidth>("GetScreenWidth")
      .Static<&KvLuaCallback::GetScreenHeight>("GetScreenHeight");
}

}  // namespace lua::bind
