// UI classes for the scripts: the UI manager, the behaviours panels bind their controls
// with, the common widgets, KvUtil's screen and drop groups, KvLuaCallback and TweenHelper.
// The engine's UI types they hand out are bound by the binding layer (lua/engine_ui_bind.cpp).
#include <optional>
#include <string>
#include <vector>

#include "assets/object_pool_manager.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/grid.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/video_player.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "framework/base.h"
#include "lua/binder.h"
#include "lua/value.h"
#include "ui/black_panel.h"
#include "ui/delay_auto_layout.h"
#include "ui/drag_behaviour.h"
#include "ui/drop_behaviour.h"
#include "ui/enhanced_controller.h"
#include "ui/event_trigger_listener.h"
#include "ui/global_tip.h"
#include "ui/kv_lua_callback.h"
#include "ui/kv_util_drop.h"
#include "ui/kv_util_objects.h"
#include "ui/kv_util_screen.h"
#include "ui/kv_util_slots.h"
#include "ui/kv_util_ui_point.h"
#include "ui/loading.h"
#include "ui/lua_behaviour.h"
#include "ui/qie_ping.h"
#include "ui/show_fps.h"
#include "ui/tween_helper.h"
#include "ui/ui_manager.h"
#include "ui/video.h"

namespace lua::bind {

namespace {

using engine::SceneObject;
using Tessel::EnhancedController;
using Tessel::EventTriggerListener;
using Tessel::LuaBehaviour;
using Tessel::UIManager;

// The behaviours' operations take a missing or destroyed object, or a missing function, and
// do nothing (the operation's own checks), so these take nil for both.

// AddClick(go, f [, isPlay | args]): a table as third argument is the args overload.
void AddClick(LuaBehaviour& b, SceneObject* go, Function f, std::optional<Value> third) {
  // The type of the third argument picks the overload, and with it the sound and the call.
  // AddClick(go, f, true) plays through PlaySpeak and calls f(go); AddClick(go, f, {1}) plays on
  // the single channel and calls f(go, args). A number or a string is not a table, so it lands in
  // the flag form and its value is not handed to f.
  if (third && third->isTable())
    b.AddClick(go, std::move(f), *third->AsRef());
  else
    b.AddClick(go, std::move(f), third && third->AsBool());
}
// Chooses as AddClick does, but the sounds differ: the flag form is silent and the table form
// plays through PlaySpeak. Both remove the button's run-time listeners before adding the new one.
void ReAddClick(LuaBehaviour& b, SceneObject* go, Function f, std::optional<Value> third) {
  if (third && third->isTable())
    b.ReAddClick(go, std::move(f), *third->AsRef());
  else
    b.ReAddClick(go, std::move(f), third && third->AsBool());
}
// AddDrag(go, f [, panel]): nil for the panel is the two-argument form.
void AddDrag(LuaBehaviour& b, SceneObject* go, Function f, std::optional<std::string> panel) {
  // The short form sets only the function and the object, so a canvas given by an earlier call on
  // the same object stays in force.
  if (panel)
    b.AddDrag(go, std::move(f), *panel);
  else
    b.AddDrag(go, std::move(f));
}
// AddBeginDrag(obj, f [, isTrue, scroll]): the list as its scroll view or its object.
void AddBeginDrag(LuaBehaviour& b, SceneObject* go, Function f, std::optional<Value> isTrue,
                  std::optional<Value> scroll) {
  // Either extra argument selects the longer overload, which sets needPanDing even when no list is
  // found. The overload does not read the value of isTrue, so passing false there has the same
  // effect as passing true.
  if (isTrue || scroll)
    b.AddBeginDrag(go, std::move(f), isTrue && isTrue->AsBool(), scroll ? scroll->AsObject() : nullptr);
  else
    b.AddBeginDrag(go, std::move(f));
}
// Get(go) and Get(transform): the object's EventTriggerListener, added when missing.
EventTriggerListener* ListenerOf(engine::Object* o) {
  // The object itself is tried first, then any component, whose owner is used. A transform takes
  // the second path, so one function covers both forms.
  if (auto* go = dynamic_cast<SceneObject*>(o)) return EventTriggerListener::Get(go);
  if (auto* c = dynamic_cast<engine::Component*>(o)) return EventTriggerListener::Get(c->sceneObject());
  // Nil ends here as well, because a dynamic_cast of a null pointer gives null and both tests
  // fail.
  return nullptr;
}
// The behaviour is not used: the result depends on the object alone. The parameter is there so
// that the call works as a method on an instance and matches the static Get of
// EventTriggerListener.
EventTriggerListener* BehaviourGet(LuaBehaviour&, engine::Object* o) { return ListenerOf(o); }
// CallMethod(func [, args]): no list is an empty one.
std::optional<std::vector<Value>> BehaviourCallMethod(LuaBehaviour& b, const std::string& func,
                                                      std::optional<std::vector<Value>> args) {
  // The behaviour finds the module by the name of its own scene object, so renaming that object
  // changes which module is called.
  return b.CallMethod(func, args ? *args : std::vector<Value>{});
}
// The number of slots of scrollrects, emptied ones included.
int ScrollrectCount(LuaBehaviour& b) { return static_cast<int>(b.scrollrects.size()); }

// The list the scripts pass may be nil: no cells then.
int CellCount(EnhancedController& c, engine::RecyclingListView* l) { return l ? c.GetNumberOfCells(*l) : 0; }
// The controller takes the list by reference, so a null pointer has to be caught before it is
// dereferenced; the size is then zero.
float CellSize(EnhancedController& c, engine::RecyclingListView* l, int i) {
  return l ? c.GetCellViewSize(*l, i) : 0.0f;
}
// The same guard for the cell itself: a null list gives a null cell and the controller is not
// asked.
engine::ListCellView* CellViewOf(EnhancedController& c, engine::RecyclingListView* l, int d, int i) {
  return l ? c.GetCellView(*l, d, i) : nullptr;
}
// The component's type name, also asked of the class itself (GlobalTip.Types()).
template <class T>
std::string TypeNameOf() {
  // A template, because each class needs a function of its own to hand to Static. T must have a
  // kTypeName, as the component classes get from COVE_TYPE_NAME.
  return std::string(T::kTypeName);
}

// Binds the behaviours that panels attach to their controls, then the UI manager built on them.
// Only LuaBehaviour members that need their arguments converted appear here; those that bind
// directly are listed in its Describe, so a new method belongs in one place or the other.
void BindBehaviours(State& s) {
  // AddClick, ReAddClick, AddDrag, AddBeginDrag and Get are overloaded in C++, so their plain
  // address would be ambiguous as a template argument. The free functions above have one signature
  // each and choose the overload at run time.
  Bind<LuaBehaviour>(s, "Tessel.LuaBehaviour")
      .Method<&AddClick>("AddClick")
      .Method<&ReAddClick>("ReAddClick")
      .Method<&AddDrag>("AddDrag")
      .Method<&AddBeginDrag>("AddBeginDrag")
      .Method<&BehaviourGet>("Get")
      .Method<&BehaviourCallMethod>("CallMethod")
      .Property<&ScrollrectCount>("scrollrectCount");
  // Uses the same look-up as the Get method of LuaBehaviour, so scripts receive the same listener
  // by either route.
  Bind<EventTriggerListener>(s, "Tessel.EventTriggerListener").Static<&ListenerOf>("Get");
  Bind<Tessel::DragBehaviour>(s, "Tessel.DragBehaviour");
  Bind<Tessel::DropBehaviour>(s, "Tessel.DropBehaviour");

  // Names LuaBehaviour as its base, so the click, drag and pointer calls bound above serve the
  // manager too and are not repeated. UICamera, WorldCamera and ClanCamera are bound with a getter
  // and a setter, while towerCamera and Pool have a getter only. The entries bound with Field give
  // direct access to the member, with no function run on a write.
  Class<UIManager>(s, "Tessel.UIManager")
      .Base<LuaBehaviour>("Tessel.LuaBehaviour")
      .Method<&UIManager::Init>("Init")
      .Method<&UIManager::Reset>("Reset")
      .Method<&UIManager::getSubRoot>("getSubRoot")
      .Method<&UIManager::getRoot>("getRoot")
      .Method<&UIManager::getMainCamera>("getMainCamera")
      .Method<&UIManager::GetRootWidth>("GetRootWidth")
      .Method<&UIManager::IgnoreEvent>("IgnoreEvent")
      .Method<&UIManager::BattleStart>("BattleStart")
      .Method<&UIManager::SetClickEffect>("SetClickEffect")
      .Method<&UIManager::PreLoad>("PreLoad")
      .Method<&UIManager::Clear>("Clear")
      .Field<&UIManager::ModelRoot>("ModelRoot")
      .Field<&UIManager::UICanvas>("UICanvas")
      .Field<&UIManager::BtList>("BtList")
      .Field<&UIManager::ListComplete>("ListComplete")
      .Property<&UIManager::UICamera, &UIManager::SetUICamera>("UICamera")
      .Property<&UIManager::WorldCamera, &UIManager::SetWorldCamera>("WorldCamera")
      .Property<&UIManager::ClanCamera, &UIManager::SetClanCamera>("ClanCamera")
      .Field<&UIManager::UIEvent>("UIEvent")
      .Property<&UIManager::towerCamera>("towerCamera")
      .Property<&UIManager::Pool>("Pool");
}

// Binds the ready-made widgets. The using directive stays inside this function so that short names
// such as video and ShowFPS do not spread to the rest of the file, where KvUtil has a ShowFPS of
// its own.
void BindWidgets(State& s) {
  using namespace Tessel;
  // The type name is offered on the class itself, so scripts can ask for it before any instance
  // exists.
  Bind<GlobalTip>(s, "Tessel.GlobalTip").Static<&TypeNameOf<GlobalTip>>("Types");
  Bind<BlackPanel>(s, "Tessel.BlackPanel");
  Bind<Loading>(s, "Tessel.Loading");
  Bind<QiePing>(s, "Tessel.QiePing");
  // The three list calls go through the null-checking wrappers above instead of the controller's
  // own methods. The type name is published as GetTypes here but as Types on GlobalTip, and
  // scripts depend on each exact spelling.
  Bind<EnhancedController>(s, "Tessel.EnhancedController")
      .Method<&CellCount>("GetNumberOfCells")
      .Method<&CellSize>("GetCellViewSize")
      .Method<&CellViewOf>("GetCellView")
      .Static<&TypeNameOf<EnhancedController>>("GetTypes");
  Bind<ChatCell>(s, "Tessel.ChatCell");
  Bind<DelayAutoLayout>(s, "Tessel.DelayAutoLayout");
  Bind<video>(s, "Tessel.video");
  Bind<ShowFPS>(s, "Tessel.ShowFPS");
}

}  // namespace

// The entry point of these bindings and the one function here with external linkage. It registers
// the component classes first, then three groups of free functions that need no instance.
void Ui(State& s) {
  BindBehaviours(s);
  BindWidgets(s);

  // Gathers functions declared across several kv_util headers under one script name. The strings
  // are what scripts call, so spellings such as GetScreenHight and screenAspaceVal must stay even
  // if the C++ side is renamed. guiCamera and mainFightCanvas look like plain fields to a script,
  // but reading and writing them run the getter and setter.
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

  // Variants such as Move and Move2, or Scale and Scale2, are bound under separate names, so no
  // choice by argument type is needed as it is for the clicks.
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

  // GetScreenWidth is also bound in KvUtil, from a different C++ function, so a change to one does
  // not carry over to the other. The height is spelled GetScreenHeight here and GetScreenHight
  // there.
  StaticClass(s, "KvLuaCallback")
      .Static<&KvLuaCallback::GetPointerPosition>("GetPointerPosition")
      .Static<&KvLuaCallback::GetScreenWidth>("GetScreenWidth")
      .Static<&KvLuaCallback::GetScreenHeight>("GetScreenHeight");
}

}  // namespace lua::bind
