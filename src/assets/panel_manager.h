#pragma once
// The panel factory: a panel "X" is the object template "XPanel" of the bundle x.assetbundle,
// made into one live object named "XPanel" under Parent. Binding it to Lua is the UI's
// business.
//
// The shell adds it at start-up under "PanelManager" (after the UI manager), so
// LuaHelper.GetPanelManager() finds it, and points Parent at the UI's normal layer root:
// panels made here sit where the scripts put every other panel, drawn by the UI camera.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "framework/manager.h"
#include "lua/ref.h"

namespace engine {
class Transform;
}

namespace Tessel {

class PanelManager : public Manager {
 public:
  COVE_TYPE_NAME(PanelManager)

  // Where Parent comes from while it is empty or destroyed (the UI can rebuild its roots);
  // set once by whoever adds the manager. Without it, or while it gives none, no panel is made.
  std::function<engine::Transform*()> parentSource;

  engine::Transform* Parent();

  // Starts StartCreatePanel on this manager. `func` gets the panel two frame ends later.
  void CreatePanel(std::string name, lua::Function func);
  engine::Routine StartCreatePanel(std::string name, lua::Function func);
  // Destroys the direct child name + "Panel" of Parent (at the end of the frame), if any.
  void ClosePanel(const std::string& name);

  // The panels made from these bundle files ("login.assetbundle"), rebuilt while the game
  // runs: each is closed and made again from its bundle in its place among its siblings, and
  // its function gets the new panel as it got the first. Returns their names.
  std::vector<std::string> RemakePanelsFrom(const std::set<std::string>& bundleFiles);
  // Forgets the panels made so far (the scripts that asked for them are gone).
  void ForgetPanels() { made_.clear(); }

 private:
  struct Made {
    std::string name;  // as CreatePanel was given it ("Login")
    lua::Function func;
    engine::Ref<engine::SceneObject> panel;
  };
  engine::Routine RemakePanel(Made made, int siblingIndex);

  engine::Ref<engine::Transform> parent_;
  std::map<std::string, Made> made_;  // by panel name ("LoginPanel")
};

}  // namespace Tessel
