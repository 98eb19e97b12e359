/*
 * Sets up the screen-space UI and gives access to its parts. Init finds or creates the UI camera,
 * takes the root canvas and event system from the scene by tag, and puts three layer roots under
 * the canvas; Reset replaces the canvas and its layers but keeps the camera. The remaining methods
 * work largely on the references these two leave behind, and most tolerate an empty one by
 * returning null or doing nothing.
 */
#include "lua/function_call.h"
#include "ui/ui_manager.h"

#include <fmt/format.h>

#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/kv_util_channel.h"
#include "assets/object_pool_manager.h"
#include "framework/manager_name.h"
#include "ui/kv_input_mgr.h"

namespace Tessel {

namespace {

constexpr float kPadLayerWidth = 810.0f;

engine::SceneObject* InstantiateBuiltIn(const char* name) {
  auto tmpl = engine::Resources::Load(name);  // logs what is wrong when it is missing
  return tmpl ? tmpl->Instantiate() : nullptr;
}

// Name, layer "UI", position zero, scale one and the UI camera as render camera: what Init
// and Reset both do to a root canvas.
void PrepareRoot(engine::SceneObject* root, engine::Camera* uiCamera) {
  root->SetName("Canvas");
  root->SetLayer(engine::Layers::NameToLayer("UI"));
  root->transform()->SetLocalPosition(glm::vec3(0.0f));
  root->transform()->SetLocalScale(glm::vec3(1.0f));
  if (auto* canvas = root->GetComponent<engine::Canvas>()) canvas->SetWorldCamera(uiCamera);
}

// Gives null both for an empty reference and for an object without a camera, so callers need no
// check of their own before passing it on.
engine::Camera* CameraOf(const engine::Ref<engine::SceneObject>& o) {
  return o ? o->GetComponent<engine::Camera>() : nullptr;
}

}  // namespace

void UIManager::Init() {
  engine::Scene& scene = engine::Engine::Get().scene();

  // A camera already in the scene wins and keeps its name and placement; the built-in template is
  // used when there is none. This comes before the canvas because PrepareRoot needs the camera.
  engine::SceneObject* cam = scene.FindWithTag("GuiCamera");
  if (!cam) {
    cam = InstantiateBuiltIn("GuiCamera");
    if (cam) {
      cam->SetName("GUICamera");
      cam->transform()->SetLocalPosition(glm::vec3(0.0f));
      cam->transform()->SetLocalScale(glm::vec3(1.0f));
    }
  }
  GUICamera = cam;

  engine::SceneObject* root = scene.FindWithTag("Canvas");
  UIRoot = root;
  if (root) {
    PrepareRoot(root, CameraOf(GUICamera));
    UICanvas = root->GetComponent<engine::Canvas>();
  }

  // Both objects must outlive scene loads, since this manager goes on referring to them.
  if (root) scene.DontDestroyOnLoad(root);
  if (cam) scene.DontDestroyOnLoad(cam);

  if (root) {
    CreateSubRoots();
  } else {
    // The start scene must hold the root canvas; without it there is nothing to put panels under.
    engine::Log::Error("UIManager.Init: no scene object is tagged \"Canvas\"; the layer roots are not created");
  }

  mCamera = CameraOf(GUICamera);
  engine::SceneObject* es = scene.FindWithTag("EventSystem");
  UIEvent = es ? es->GetComponent<engine::EventSystem>() : nullptr;
  if (!UIEvent) engine::Log::Warning("UIManager.Init: no event system on an object tagged \"EventSystem\"");

  const engine::Platform& p = engine::Engine::Get().platform();
  const float w = static_cast<float>(p.screenWidth);
  const float h = static_cast<float>(p.screenHeight);
  // Both sizes are floats, so the ratio keeps its fraction: 1920 by 1080 logs about 1.78.
  engine::Log::Info(fmt::format("devWidth:{}  devHeight:{} radio:{}", w, h, w / h));

  if (root)
    if (auto* scaler = root->GetComponent<engine::CanvasScaler>()) scaler->SetMatchWidthOrHeight(0.0f);
}

void UIManager::Reset() {
  if (UIRoot) {
    engine::Destroy(UIRoot.Get());
    // Emptied at once so that, if the template below is missing, getRoot and CreateSubRoot see no
    // root rather than the canvas being destroyed.
    UIRoot.Reset();
  }
  engine::SceneObject* root = InstantiateBuiltIn("Canvas");
  if (!root) return;  // the missing template is in the log
  UIRoot = root;
  PrepareRoot(root, CameraOf(GUICamera));
  CreateSubRoots();
}

void UIManager::CreateSubRoots() {
  // The numbers are sibling indices, so they fix the drawing order from back to front.
  UINormalRoot = CreateSubRoot("UINormalRoot", 0);
  UIFixedRoot = CreateSubRoot("UIFixedRoot", 1);
  UIPopupRoot = CreateSubRoot("UIPopupRoot", 2);
}

engine::RectTransform* UIManager::CreateSubRoot(const std::string& name, int idx) {
  // Without a root there is nothing to attach to; the layer reference stays null, and getSubRoot
  // then returns null for its name.
  if (!UIRoot) return nullptr;
  auto* rootRect = dynamic_cast<engine::RectTransform*>(UIRoot->transform());
  engine::SceneObject* go = engine::Engine::Get().scene().Create(name, std::make_unique<engine::RectTransform>());
  auto* rect = static_cast<engine::RectTransform*>(go->transform());
  rect->SetAnchorMin({0.0f, 0.0f});
  rect->SetAnchorMax({1.0f, 1.0f});
  if (rootRect) rect->SetSizeDelta(rootRect->sizeDelta());
  rect->SetParent(UIRoot->transform(), true);
  // Scale, position and rotation are local to the parent, so they are set after SetParent; earlier
  // values could be altered by the move to the new parent.
  rect->SetLocalScale(glm::vec3(1.0f));
  rect->SetLocalPosition(glm::vec3(0.0f));
  rect->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // Takes over the root's layer, which is why PrepareRoot has to set that layer before the sub
  // roots are created.
  changeChildLayer(rect, UIRoot->layer());
  rect->SetSiblingIndex(idx);
  if (KvUtil::Flag_PadScreen()) {
    // Pads are wider than the design: keep the panels in a centred strip of design width.
    const float w = GetRootWidth();
    // With the anchors stretched over the root, the offsets are insets from its edges. A root 1080
    // wide gives (1080 - 810) / 2 = 135 on each side and leaves a strip of 810. The height is not
    // inset.
    rect->SetOffsetMax({(w - kPadLayerWidth) * -0.5f, 0.0f});
    rect->SetOffsetMin({(w - kPadLayerWidth) * 0.5f, 0.0f});
  }
  return rect;
}

engine::RectTransform* UIManager::getSubRoot(const std::string& name) const {
  if (name == "UINormalRoot") return UINormalRoot.Get();
  if (name == "UIFixedRoot") return UIFixedRoot.Get();
  if (name == "UIPopupRoot") return UIPopupRoot.Get();
  return nullptr;
}

engine::Transform* UIManager::getRoot() const { return UIRoot ? UIRoot->transform() : nullptr; }

engine::SceneObject* UIManager::getMainCamera() const { return GUICamera.Get(); }

float UIManager::GetRootWidth() const {
  // The width is the root's size delta in canvas units, not screen pixels, and 0 when there is no
  // root rectangle.
  auto* rect = UIRoot ? dynamic_cast<engine::RectTransform*>(UIRoot->transform()) : nullptr;
  return rect ? rect->sizeDelta().x : 0.0f;
}

void UIManager::IgnoreEvent(bool enable) {
  // The flag is handed straight to the event system's enabled state: true lets events through and
  // false stops them.
  if (UIEvent) UIEvent->SetEnabled(enable);
}

void UIManager::BattleStart(bool choose) {
  if (auto* input = KvInputMgr::Instance()) input->bChooseTime = choose;
}

void UIManager::SetClickEffect(const glm::vec3& screenPos) {
  if (!m_clickEff) return;
  engine::SceneObject* eff = m_clickEff.Get();
  eff->SetActive(false);
  // Without a camera the effect keeps its old position and just plays again there.
  if (mCamera) eff->transform()->SetPosition(mCamera->ScreenToWorldPoint(screenPos));
  // The converted point is in world space, so it is read back in local space and its z flattened
  // to 0, which puts the effect in its parent's plane. curPos keeps the z from before the
  // flattening.
  curPos = eff->transform()->localPosition();
  eff->transform()->SetLocalPosition({curPos.x, curPos.y, 0.0f});
  eff->SetActive(true);  // reactivated so its effect plays from the start
}

void UIManager::PreLoad(lua::Function fun) { StartRoutine(_Load(std::move(fun))); }

// The function is taken by value so that it lives in the coroutine across the wait; a reference
// would dangle once PreLoad returns.
engine::Routine UIManager::_Load(lua::Function fun) {
  co_await engine::NextFrame{};
  fun.Call();
  // Lets go of the script function right after the call instead of waiting for the coroutine to be
  // torn down.
  fun.Reset();
}

// Empties the two lists and leaves the canvas, layers and cameras untouched.
void UIManager::Clear() {
  BtList.clear();
  ListComplete.clear();
}

engine::Camera* UIManager::UICamera() const { return mCamera.Get(); }
// Changes the camera SetClickEffect converts with; the canvas keeps the render camera that
// PrepareRoot gave it.
void UIManager::SetUICamera(engine::Camera* c) { mCamera = c; }
engine::Camera* UIManager::WorldCamera() const { return mWorldCamera.Get(); }
void UIManager::SetWorldCamera(engine::Camera* c) { mWorldCamera = c; }
engine::Camera* UIManager::ClanCamera() const { return mClanCamera.Get(); }
void UIManager::SetClanCamera(engine::Camera* c) { mClanCamera = c; }

engine::Transform* UIManager::towerCamera() const { return mTower ? mTower->transform()->Find("Camera") : nullptr; }

ObjectPoolManager* UIManager::Pool() {
  // The lookup is cached once it succeeds and repeated for as long as the reference is empty, so
  // an early call that finds no pool does no lasting harm.
  if (!mgrPool) mgrPool = facade().GetManager<ObjectPoolManager>(ManagerName::ObjectPool);
  return mgrPool.Get();
}

void UIManager::changeChildLayer(engine::Transform* t, int layer) {
  if (!t) return;
  t->sceneObject()->SetLayer(layer);
  // Goes depth first through the whole subtree, inactive objects included as far as they are
  // listed as children.
  for (engine::Transform* child : t->children()) changeChildLayer(child, layer);
}

}  // namespace Tessel
