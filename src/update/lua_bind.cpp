// The update side as the scripts see it: the loading screen (module-loading progress, the
// asset-loading bar, hiding it once the first screen is up), the update driver's entry
// points, the download worker's timeout setting, and the private-chat group of KvUtil (the
// other KvUtil groups are bound by their own subsystems; a class bound in two places gets the
// members of both).
#include <lua.hpp>

#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "framework/manager.h"
#include "lua/binder.h"
#include "update/game_manager.h"
#include "update/kv_util_private_chat.h"
#include "update/thread_manager.h"
#include "update/ui_loading.h"

namespace lua::bind {

namespace {

using Tessel::GameManager;
using Tessel::ThreadManager;
using Tessel::UILoading;

// The live screen, or nil once it is hidden (no error line for asking).
UILoading* LoadingInstance() {
  if (UILoading::HasInstance()) return UILoading::Instance();
  engine::Engine* e = engine::Engine::Current();
  return e ? e->scene().FindComponent<UILoading>(true) : nullptr;
}

float CurUpdate() { return UILoading::m_curUpdate; }
void SetCurUpdate(float v) { UILoading::m_curUpdate = v; }

// Scripts call the notification handlers with or without the text; no text is "".
template <void (UILoading::*F)(const std::string&)>
void WithText(UILoading& u, std::optional<std::string> data) {
  (u.*F)(data.value_or(""));
}

void Hide(UILoading& u) { u.Hide(); }
void UpdateAssetFinish(UILoading& u) { u.UpdateAssetFinish(); }
void HideProgress(UILoading& u, bool show) { u.HideProgress(show); }

}  // namespace

void Update(State& s) {
  Class<UILoading>(s, "Tessel.UILoading")
      .Base<engine::Component>("Component")
      .StaticProperty<&LoadingInstance>("Instance")
      .StaticProperty<&CurUpdate, &SetCurUpdate>("m_curUpdate")
      .Method<&HideProgress>("HideProgress")
      .Method<&WithText<&UILoading::OnExtractStart>>("OnExtractStart")
      .Method<&WithText<&UILoading::OnExtractProgress>>("OnExtractProgress")
      .Method<&WithText<&UILoading::OnExtractFinish>>("OnExtractFinish")
      .Method<&WithText<&UILoading::OnLoadingStart>>("OnLoadingStart")
      .Method<&WithText<&UILoading::OnLoadingProgress>>("OnLoadingProgress")
      .Method<&WithText<&UILoading::OnLoadingFinish>>("OnLoadingFinish")
      .Method<&Hide>("Hide")
      .Method<&WithText<&UILoading::UpdateCheck>>("UpdateCheck")
      .Method<&WithText<&UILoading::UpdateStart>>("UpdateStart")
      .Method<&WithText<&UILoading::UpdateAsset>>("UpdateAsset")
      .Method<&UpdateAssetFinish>("UpdateAssetFinish")
      .Method<&WithText<&UILoading::UpdateAsk>>("UpdateAsk")
      .Method<&WithText<&UILoading::UpdateProgress>>("UpdateProgress")
      .Method<&WithText<&UILoading::UpdateDownload>>("UpdateDownload")
      .Method<&WithText<&UILoading::UpdateFailure>>("UpdateFailure")
      .Method<&WithText<&UILoading::UpdateFinish>>("UpdateFinish");

  Class<GameManager>(s, "Tessel.GameManager")
      .Base<Tessel::Manager>("Tessel.Manager")
      .Method<&GameManager::CheckExtractResource>("CheckExtractResource")
      .Method<&GameManager::ResetUpdate>("ResetUpdate")
      .Method<&GameManager::GotoUpdate>("GotoUpdate")
      .Method<&GameManager::OnResourceInited>("OnResourceInited");

  Class<ThreadManager>(s, "Tessel.ThreadManager")
      .Base<Tessel::Manager>("Tessel.Manager")
      .Property<&ThreadManager::Timeout, &ThreadManager::SetTimeout>("Timeout");

  StaticClass(s, "KvUtil")
      .Static<&KvUtil::ReadPrivateChat>("ReadPrivateChat")
      .Static<&KvUtil::SavePrivateChat>("SavePrivateChat");
}

}  // namespace lua::bind
