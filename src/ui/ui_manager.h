#pragma once
// The manager of the screen-space UI: the root canvas, the UI camera, the event system and
// the three layer roots every panel is placed under ("UINormalRoot" at the back,
// "UIFixedRoot" in the middle, "UIPopupRoot" in front; draw order is their sibling order).
// Registered as "UIManager". Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "lua/ref.h"
#include "ui/lua_behaviour.h"

namespace engine {
class Camera;
class Canvas;
class EventSystem;
class RectTransform;
class SceneObject;
class Transform;
}  // namespace engine

namespace Tessel {

class ObjectPoolManager;

// Also a LuaBehaviour: the scripts bind clicks, drags and value changes through it, and those
// bindings live as long as the program (its destruction releases nothing).
class UIManager : public LuaBehaviour {
 public:
  COVE_TYPE_NAME(UIManager)

  engine::Ref<engine::SceneObject> UIRoot;
  engine::Ref<engine::SceneObject> GUICamera;
  engine::Ref<engine::RectTransform> UINormalRoot;
  engine::Ref<engine::RectTransform> UIFixedRoot;
  engine::Ref<engine::RectTransform> UIPopupRoot;
  engine::Ref<engine::Transform> ModelRoot;
  engine::Ref<engine::SceneObject> m_clickEff;  // nothing in the shell assigns it
  engine::Ref<engine::Camera> mCamera;
  engine::Ref<engine::Camera> mWorldCamera;
  engine::Ref<engine::Camera> mClanCamera;
  engine::Ref<engine::SceneObject> mTower;  // nothing in the shell assigns it
  engine::Ref<engine::EventSystem> UIEvent;
  engine::Ref<engine::Canvas> UICanvas;
  glm::vec3 curPos{0.0f};
  engine::Ref<ObjectPoolManager> mgrPool;  // filled on first use of Pool()
  std::vector<std::string> BtList;
  std::vector<int32_t> ListComplete;

  void Init();
  void Reset();
  // The layer root of that exact name; null for any other name.
  engine::RectTransform* getSubRoot(const std::string& name) const;
  engine::Transform* getRoot() const;
  engine::SceneObject* getMainCamera() const;
  float GetRootWidth() const;
  void IgnoreEvent(bool enable);
  void BattleStart(bool choose);
  void SetClickEffect(const glm::vec3& screenPos);
  // Calls `fun` with no arguments on the next frame, then lets it go.
  void PreLoad(lua::Function fun);
  void Clear();

  // Script properties.
  engine::Camera* UICamera() const;
  void SetUICamera(engine::Camera* c);
  engine::Camera* WorldCamera() const;
  void SetWorldCamera(engine::Camera* c);
  engine::Camera* ClanCamera() const;
  void SetClanCamera(engine::Camera* c);
  // The child named "Camera" of mTower.
  engine::Transform* towerCamera() const;
  ObjectPoolManager* Pool();

  // Sets the layer of the object and of every descendant.
  static void changeChildLayer(engine::Transform* t, int layer);
  engine::RectTransform* CreateSubRoot(const std::string& name, int idx);

 protected:
  void ReleaseOnDestroy() override {}

 private:
  engine::Routine _Load(lua::Function fun);
  void CreateSubRoots();
};

}  // namespace Tessel
