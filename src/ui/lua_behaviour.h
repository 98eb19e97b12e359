#pragma once
// The component through which a panel's script binds its controls: clicks, toggles, inputs,
// sliders, scroll views, pointer down and up, drags and drops. Each binding attaches an
// engine listener that calls the script function back (clicks and toggles with the click
// sound first) and is recorded here; the records are released when the component is
// destroyed. The shell never adds it itself and makes no call into the scripts on its own:
// the scripts drive it. Main thread only.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "framework/view.h"
#include "lua/ref.h"
#include "ui/click_sound.h"
#include "ui/script_slot.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace lua {
class Value;
}

namespace Tessel {

class EventTriggerListener;

class LuaBehaviour : public View {
 public:
  COVE_TYPE_NAME(LuaBehaviour)

  // A scene object and the script function bound to it; keyed by the object's instance id,
  // so an object destroyed and another made at its address never share an entry.
  struct Binding {
    engine::Ref<engine::SceneObject> go;
    ScriptSlot func;
  };
  using BindingMap = std::map<int32_t, Binding>;

  std::string data;                     // free text for the scripts; the shell never reads it
  BindingMap buttons;                   // click, toggle and input bindings, one per control
  std::vector<ScriptSlot> scrollrects;  // slider and scroll-view bindings, in the order added
  BindingMap poinsterDowns;
  BindingMap poinsterUps;

  // Clicks: the sound "click" (PlaySpeak), then f(go). `isPlay` changes nothing.
  void AddClick(engine::SceneObject* go, lua::Function f, bool isPlay);
  // Clicks: "click" from "audio_se" on the single channel, then f(go, args).
  void AddClick(engine::SceneObject* go, lua::Function f, const lua::Ref& args);
  // Replaces the button's run-time listeners: f(go), no sound.
  void ReAddClick(engine::SceneObject* go, lua::Function f, bool isPlay);
  // Replaces the button's run-time listeners: "click" (PlaySpeak), then f(go, args).
  void ReAddClick(engine::SceneObject* go, lua::Function f, const lua::Ref& args);
  void AddToggleClick(engine::SceneObject* go, lua::Function f);
  void AddInputCommit(engine::SceneObject* go, lua::Function f);
  void AddSliderChange(engine::SceneObject* go, lua::Function f);
  void AddValueChange(engine::SceneObject* go, lua::Function f);
  void AddPointerDown(engine::SceneObject* go, lua::Function f);
  void AddPointerUp(engine::SceneObject* go, lua::Function f);
  void AddDrag(engine::SceneObject* obj, lua::Function f);
  // Also moves the object under the pointer on the canvas of the object named `panel`.
  void AddDrag(engine::SceneObject* obj, lua::Function f, const std::string& panel);
  void AddBeginDrag(engine::SceneObject* obj, lua::Function f);
  // Also lets the gesture decide between dragging the item and scrolling `scroll`.
  void AddBeginDrag(engine::SceneObject* obj, lua::Function f, bool isTrue, engine::Object* scroll);
  void AddEndDrag(engine::SceneObject* obj, lua::Function f);
  void AddDrop(engine::SceneObject* obj, lua::Function f);

  // Calls the function bound in `buttons` with go alone (no sound).
  void PCall(engine::SceneObject* go);
  void RemoveClick(engine::SceneObject* go);
  void ClearClick();
  // Empties every slot of `scrollrects`; the list keeps its length.
  void ClearValueChange();

  static EventTriggerListener* Get(engine::SceneObject* go);
  static EventTriggerListener* Get(engine::Transform* t);
  // The type name the scripts add or look up the component by.
  static std::string Types() { return std::string(kTypeName); }
  // Calls func of the script module named after this component's object.
  std::optional<std::vector<lua::Value>> CallMethod(const std::string& func, const std::vector<lua::Value>& args);

  void OnDestroy() override;

 protected:
  // What destruction releases: the bindings, then the host's memory clean-up. The UI
  // manager keeps its bindings for the life of the program and replaces this.
  virtual void ReleaseOnDestroy();

 private:
  // Adds the click listener: the sound (none: silent), then slot(go) or slot(go, args) when
  // args is set.
  void AttachClick(engine::SceneObject* go, const ScriptSlot& slot, const lua::Ref& args,
                   std::optional<ClickSound> sound, bool replace);
  void ReAdd(engine::SceneObject* go, lua::Function f, const lua::Ref& args, std::optional<ClickSound> sound);
  void Record(BindingMap& map, engine::SceneObject* go, const ScriptSlot& slot);
};

// What is here binds directly; the clicks with their optional third argument, the drags with
// their optional list, the listener look-up and the calls by name convert in the binding.
template <class D>
void Describe(D& d, engine::Of<LuaBehaviour>) {
  d.template Base<Base>("Tessel.Base")
      .template Field<&LuaBehaviour::data>("data")
      .template Method<&LuaBehaviour::AddToggleClick>("AddToggleClick")
      .template Method<&LuaBehaviour::AddInputCommit>("AddInputCommit")
      .template Method<&LuaBehaviour::AddSliderChange>("AddSliderChange")
      .template Method<&LuaBehaviour::AddValueChange>("AddValueChange")
      .template Method<&LuaBehaviour::AddPointerDown>("AddPointerDown")
      .template Method<&LuaBehaviour::AddPointerUp>("AddPointerUp")
      .template Method<&LuaBehaviour::AddEndDrag>("AddEndDrag")
      .template Method<&LuaBehaviour::AddDrop>("AddDrop")
      .template Method<&LuaBehaviour::PCall>("PCall")
      .template Method<&LuaBehaviour::RemoveClick>("RemoveClick")
      .template Method<&LuaBehaviour::ClearClick>("ClearClick")
      .template Method<&LuaBehaviour::ClearValueChange>("ClearValueChange")
      .template Static<&LuaBehaviour::Types>("Types");
}

}  // namespace Tessel
