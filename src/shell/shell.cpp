// The whole shell on one page: what is started, bound and registered, and in which order.
#include "shell/shell.h"

#include <string>
#include <utility>

#include "assets/delay_destroy.h"
#include "assets/kv_assetbundle_load.h"
#include "assets/kv_load_resources.h"
#include "assets/object_pool_manager.h"
#include "assets/panel_manager.h"
#include "assets/resource_manager.h"
#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/channel_source.h"
#include "framework/lua_manager.h"
#include "framework/main.h"
#include "framework/manager_name.h"
#include "framework/network_manager.h"
#include "framework/noti_const.h"
#include "framework/res_name.h"
#include "framework/shell_parts.h"
#include "framework/util.h"
#include "match/match_camera_components.h"
#include "match/match_components.h"
#include "scheduling/kv_timer_manager.h"
#include "scheduling/scheduling_components.h"
#include "richtext/richtext_components.h"
#include "sdk/sdk_channel_source.h"
#include "sdk/sdk_manager.h"
#include "shell/app_view.h"
#include "shell/scene_manager.h"
#include "shell/start_up_command.h"
#include "sound/sound_manager.h"
#include "ui/click_sound.h"
#include "ui/kv_input_mgr.h"
#include "ui/ui_behaviours.h"
#include "ui/show_fps.h"
#include "ui/ui_widgets.h"
#include "ui/ui_manager.h"
#include "update/auto_download_asset_bundle.h"
#include "update/data_file_repair.h"
#include "update/game_manager.h"
#include "update/thread_manager.h"
#include "update/ui_loading.h"

// One entry per subsystem with a lua_bind.cpp, defining
//     namespace lua::bind { void <Subsystem>(lua::State& state) { ... } }
// A central list rather than static self-registration: object files in a static library that
// nothing references are dropped by the linker, and a registrar in them would silently never
// run. EngineTypes comes first: it binds engine::Object and the value types the others build
// on. Otherwise order does not matter: classes are filed by name and type, and a class bound
// in two places (KvUtil) gets the members of both.
#define COVE_LUA_BINDERS(X) \
  X(EngineTypes)            \
  X(Framework)              \
  X(Sdk)                    \
  X(Update)                 \
  X(Assets)                 \
  X(Datatools)              \
  X(Ui)                     \
  X(Scheduling)             \
  X(Sound)                  \
  X(RichText)               \
  X(Shell)                  \
  X(Match)                  \
  X(Net)

namespace lua::bind {
#define COVE_DECLARE_BINDER(name) void name(State& state);
COVE_LUA_BINDERS(COVE_DECLARE_BINDER)
#undef COVE_DECLARE_BINDER
}  // namespace lua::bind

namespace shell {

namespace {

template <class T, class... Args>
void AddManager(Tessel::AppFacade& facade, const char* name, Args&&... args) {
  facade.AddManager<T>(name, std::forward<Args>(args)...);
  engine::Log::Infof("StartUp: manager {}", name);
}

template <class T>
void AddPlain(Tessel::AppFacade& facade) {
  if (engine::SceneObject* gm = facade.AppGameManager()) {
    gm->AddComponent<T>();
    engine::Log::Infof("StartUp: component {}", T::kTypeName);
  }
}

// The start-up list; without a driver, the parts that need a server or run the update are
// left out.
void AddParts(Tessel::AppFacade& facade, const Tessel::UpdateDriverSettings* driver) {
  const bool online = driver != nullptr;
  using namespace Tessel;
  if (online) {
    // The loading screen's notifications reach the update driver's UI through the app view.
    if (auto* e = engine::Engine::Current())
      if (engine::SceneObject* generator = e->scene().Find("GlobalGenerator")) generator->AddComponent<AppView>();
    facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE, CommandTypeOf<SocketCommand>());
  }

  // Managers, registered under their names, in this order.
  AddManager<LuaManager>(facade, ManagerName::Lua);
  AddManager<SoundManager>(facade, ManagerName::Sound);
  if (online) AddManager<NetworkManager>(facade, ManagerName::Network);
  AddManager<qelsdk::SDKManager>(facade, ManagerName::SDK);
  AddManager<ResourceManager>(facade, ManagerName::Resource);
  if (online) AddManager<ThreadManager>(facade, ManagerName::Thread);
  AddManager<ObjectPoolManager>(facade, ManagerName::ObjectPool);
  AddManager<KvAssetbundleLoad>(facade, ManagerName::Assets);
  AddManager<UIManager>(facade, ManagerName::UI);
  // The panel factory is the shell's own addition to the list: the scripts find it through
  // LuaHelper.GetPanelManager(), and its panels go to the UI's normal layer root (made when
  // the UI manager initialises, and again when it resets).
  AddManager<PanelManager>(facade, ManagerName::Panel);
  if (auto* panels = facade.GetManager<PanelManager>(ManagerName::Panel))
    panels->parentSource = [] {
      auto* ui = AppFacade::Instance().GetManager<UIManager>(ManagerName::UI);
      return ui ? static_cast<engine::Transform*>(ui->UINormalRoot.Get()) : nullptr;
    };

  // Plain components, in this order.
  if (online) {
    AddPlain<AutoDownloadAssetBundle>(facade);
    AddPlain<AppView>(facade);
  }
  AddPlain<KvInputMgr>(facade);
  AddPlain<KvTimerManager>(facade);
  AddPlain<SceneManager>(facade);

  // The update driver comes last: its creation starts the update.
  if (online) AddManager<GameManager>(facade, ManagerName::Game, *driver);
  engine::Log::Info("StartUp: done");
}

// The root canvas and the event system, from the package's built-in templates; the UI
// manager finds them by their tags ("Canvas", "EventSystem").
void BuildUiRoots() {
  // The game's own layers first: the templates may name them.
  engine::Resources::LoadDeclaredLayers();
  for (const char* name : {"Canvas", "EventSystem"}) {
    if (auto t = engine::Resources::Load(name))
      t->Instantiate();
    else
      engine::Log::Errorf("Start scene: no built-in \"{}\" template in the package", name);
  }
}

// The click of bound controls, from the sound manager (ui does not build on sound).
void PlayClick(Tessel::ClickSound how) {
  auto* sound = Tessel::AppFacade::Instance().GetManager<Tessel::SoundManager>(Tessel::ManagerName::Sound);
  if (!sound) return;
  if (how == Tessel::ClickSound::Speak)
    sound->PlaySpeak(Tessel::kClickSound);
  else
    sound->PlayOneChannel(Tessel::kClickSound, Tessel::kClickSoundBundle);
}

}  // namespace

void Install() {
  Tessel::ShellParts& parts = Tessel::InstalledShell();
  parts.startUp = Tessel::CommandTypeOf<Tessel::StartUpCommand>();
  parts.bindScripts = &BindAll;
  parts.repairDataFile = &Tessel::RepairDataFile;
  static qelsdk::SdkChannelSource sdkChannel;
  KvUtil::SetChannelSource(&sdkChannel);
  Tessel::SetClickSoundPlayer(&PlayClick);
  RegisterComponentTypes();
}

void AddStartUpParts(Tessel::AppFacade& facade, const Tessel::UpdateDriverSettings& driver) {
  AddParts(facade, &driver);
}

void AddOfflineStartUpParts(engine::Engine& engine, Tessel::AppFacade& facade) {
  if (!engine.scene().FindWithTag("Canvas")) BuildUiRoots();
  AddParts(facade, nullptr);
  if (auto* ui = facade.GetManager<Tessel::UIManager>(Tessel::ManagerName::UI)) ui->Init();
}

void BindAll(lua::State& state) {
#define COVE_CALL_BINDER(name) lua::bind::name(state);
  COVE_LUA_BINDERS(COVE_CALL_BINDER)
#undef COVE_CALL_BINDER
}

void RegisterComponentTypes() {
  RegisterSchedulingComponents();
  Tessel::RegisterMatchCameraComponents();
  richtext::RegisterRichTextComponents();
  Tessel::RegisterUiBehaviours();
  Tessel::RegisterUiWidgets();
  Tessel::RegisterMatchComponents();
  auto& registry = engine::ComponentRegistry::Get();
  registry.Register<Tessel::UILoading>();
  // Pooled copies: their timed return and the name of the pool they came from.
  registry.Register<delayDestroy>();
  registry.Register<Tessel::ResName>();
  // The loader without bundles: start-up never adds it, so a script that runs without
  // bundles adds it itself and makes it the current loader.
  registry.Register<KvLoadResources>();
}

void BuildStartScene(engine::Engine& engine, bool showFps) {
  engine::Scene& scene = engine.scene();
  BuildUiRoots();
  engine::SceneObject* gm = scene.Create("GameManager");
  scene.DontDestroyOnLoad(gm);
  if (showFps) gm->AddComponent<Tessel::ShowFPS>();
  scene.Create("Main")->AddComponent<Tessel::Main>();
}

std::string ScriptBundleKey() {
  Tessel::AppConst::LoadSettings();
  return Tessel::AppConst::password;
}

std::string VersionText() { return "cove " + Tessel::Util::getAppVersion(); }

}  // namespace shell
