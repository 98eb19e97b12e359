// The update side as the scripts see it: the loading screen (module-loading progress, the
// asset-loading bar, hiding it once the first screen is up), the update driver's entry
// points, the download worker's timeout setting, the background bundle downloader with its
// queued records, and the private-chat and background-download groups of KvUtil (the other
// KvUtil groups are bound by their own subsystems; a class bound in two places gets the
// members of both).
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "framework/manager.h"
#include "lua/binder.h"
#include "update/auto_download_asset_bundle.h"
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
  // Instance() is called only when HasInstance() confirms there is one. Otherwise the current
  // engine's scene is searched for the component, and with no engine at all the result is null.
  if (UILoading::HasInstance()) return UILoading::Instance();
  engine::Engine* e = engine::Engine::Current();
  return e ? e->scene().FindComponent<UILoading>(true) : nullptr;
}

// Scripts call the notification handlers with or without the text; no text is "".
template <void (UILoading::*F)(const std::string&)>
void WithText(UILoading& u, std::optional<std::string> data) {
  (u.*F)(data.value_or(""));
}

using Tessel::AutoData;
using Tessel::AutoDownloadAssetBundle;

// Throws rather than returning null, so the KvUtil wrappers below can use the reference without a
// check of their own. The pointer is looked up on each call and not kept, so a downloader that was
// replaced is not reached through an old address.
AutoDownloadAssetBundle& Downloader() {
  AutoDownloadAssetBundle* d = AutoDownloadAssetBundle::Instance();
  if (!d) throw std::runtime_error("there is no AutoDownloadAssetBundle in the scene");
  return *d;
}

// Gives scripts the downloader's IsFinishLoad as a plain function, with no object in hand; it
// throws when the scene has no downloader.
bool IsAssetLoadEnd(const std::string& resName) { return Downloader().IsFinishLoad(resName); }
void InitAutoLoadData() { Downloader().init(); }

}  // namespace

// Registers the update side's classes and functions on `s`. The quoted names are what scripts
// write, so renaming a C++ member is harmless while its string stays the same, but changing a
// string breaks the scripts that use it.
void Update(State& s) {
  // Each handler is wrapped by its own instance of WithText, whose first parameter stands for the
  // screen object. A handler bound without the wrapper would demand its text argument. Instance
  // goes through LoadingInstance, so scripts get that function's fallback search too.
  Bind<UILoading>(s, "Tessel.UILoading")
      .StaticProperty<&LoadingInstance>("Instance")
      .Method<&WithText<&UILoading::OnExtractStart>>("OnExtractStart")
      .Method<&WithText<&UILoading::OnExtractProgress>>("OnExtractProgress")
      .Method<&WithText<&UILoading::OnExtractFinish>>("OnExtractFinish")
      .Method<&WithText<&UILoading::OnLoadingStart>>("OnLoadingStart")
      .Method<&WithText<&UILoading::OnLoadingProgress>>("OnLoadingProgress")
      .Method<&WithText<&UILoading::OnLoadingFinish>>("OnLoadingFinish")
      .Method<&WithText<&UILoading::UpdateCheck>>("UpdateCheck")
      .Method<&WithText<&UILoading::UpdateStart>>("UpdateStart")
      .Method<&WithText<&UILoading::UpdateAsset>>("UpdateAsset")
      .Method<&WithText<&UILoading::UpdateAsk>>("UpdateAsk")
      .Method<&WithText<&UILoading::UpdateProgress>>("UpdateProgress")
      .Method<&WithText<&UILoading::UpdateDownload>>("UpdateDownload")
      .Method<&WithText<&UILoading::UpdateFailure>>("UpdateFailure")
      .Method<&WithText<&UILoading::UpdateFinish>>("UpdateFinish");

  // No constructor is registered, so this binding lets scripts use a GameManager they are given
  // but not make one. CheckForUpdate and RestartScripts, which the live reload drives from C++,
  // are left out of this list.
  Class<GameManager>(s, "Tessel.GameManager")
      .Base<Tessel::Manager>("Tessel.Manager")
      .Method<&GameManager::CheckExtractResource>("CheckExtractResource")
      .Method<&GameManager::ResetUpdate>("ResetUpdate")
      .Method<&GameManager::GotoUpdate>("GotoUpdate")
      .Method<&GameManager::OnResourceInited>("OnResourceInited");

  // Timeout looks like a field to scripts, but reads call Timeout() and assignments call
  // SetTimeout().
  Class<ThreadManager>(s, "Tessel.ThreadManager")
      .Base<Tessel::Manager>("Tessel.Manager")
      .Property<&ThreadManager::Timeout, &ThreadManager::SetTimeout>("Timeout");

  // The constructor's first four arguments are all strings, so swapping two of them raises no type
  // error; their order must follow the C++ constructor. It takes five arguments while six fields
  // are bound, so at least one field gets its first value from C++ and not from the script.
  Class<AutoData>(s, "AutoData")
      .Constructor<std::string, std::string, std::string, std::string, int64_t>()
      .Field<&AutoData::Name>("Name")
      .Field<&AutoData::MD5>("MD5")
      .Field<&AutoData::Size>("Size")
      .Field<&AutoData::AbName>("AbName")
      .Field<&AutoData::ResName>("ResName")
      .Field<&AutoData::ErrorCount>("ErrorCount");

  // Both counters can be written by scripts. IsFinish is a method and has to be called: in Lua the
  // bare member is a function, which counts as true whatever the counters say.
  Class<Tessel::pre_bundleData>(s, "pre_bundleData")
      .Constructor<>()
      .Field<&Tessel::pre_bundleData::totalNum>("totalNum")
      .Field<&Tessel::pre_bundleData::finishdownloadNum>("finishdownloadNum")
      .Method<&Tessel::pre_bundleData::IsFinish>("IsFinish");

  // One member, isDownloading, is bound under two names: "IsDownloading" only reads it, while
  // "isDownloading" can also set it. Assigning MaxDownLoadNum writes the field directly and does
  // not pass through SetMaxDownLoad, whereas DataQueue goes through its accessors both ways.
  // Instance is bound straight to the C++ accessor, so it does not throw as Downloader() does when
  // there is none.
  Class<AutoDownloadAssetBundle>(s, "AutoDownloadAssetBundle")
      .Base<engine::Component>("Component")
      .StaticProperty<&AutoDownloadAssetBundle::Instance>("Instance")
      .Method<&AutoDownloadAssetBundle::init>("init")
      .Method<&AutoDownloadAssetBundle::PushDownLoadData>("PushDownLoadData")
      .Method<&AutoDownloadAssetBundle::StartDownload>("StartDownload")
      .Method<&AutoDownloadAssetBundle::StopDownload>("StopDownload")
      .Method<&AutoDownloadAssetBundle::SetDownLoadSpeed>("SetDownLoadSpeed")
      .Method<&AutoDownloadAssetBundle::SetMaxDownLoad>("SetMaxDownLoad")
      .Method<&AutoDownloadAssetBundle::InitUpDateUrl>("InitUpDateUrl")
      .Method<&AutoDownloadAssetBundle::RegisterRefreshCallBack>("RegisterRefreshCallBack")
      .Method<&AutoDownloadAssetBundle::RegisterFailCallBack>("RegisterFailCallBack")
      .Method<&AutoDownloadAssetBundle::IsFinishLoad>("IsFinishLoad")
      .Property<&AutoDownloadAssetBundle::DataQueue, &AutoDownloadAssetBundle::SetDataQueue>("DataQueue")
      .ReadOnlyField<&AutoDownloadAssetBundle::isDownloading>("IsDownloading")
      .ReadOnlyField<&AutoDownloadAssetBundle::allCount>("AllCount")
      .ReadOnlyField<&AutoDownloadAssetBundle::totalSize>("TotalSize")
      .Field<&AutoDownloadAssetBundle::TimeOut>("TimeOut")
      .Field<&AutoDownloadAssetBundle::MaxErrorCount>("MaxErrorCount")
      .Field<&AutoDownloadAssetBundle::isDownloading>("isDownloading")
      .Field<&AutoDownloadAssetBundle::MaxDownLoadNum>("MaxDownLoadNum")
      .ReadOnlyField<&AutoDownloadAssetBundle::curDownLoadNum>("curDownLoadNum")
      .ReadOnlyField<&AutoDownloadAssetBundle::curSize>("curSize")
      .ReadOnlyField<&AutoDownloadAssetBundle::isUpdate>("isUpdate");

  // The two chat functions work without a downloader in the scene; the last two need one.
  // SavePrivateChat replaces the whole text, so a script that adds a line has to pass the old text
  // together with the new.
  StaticClass(s, "KvUtil")
      .Static<&KvUtil::ReadPrivateChat>("ReadPrivateChat")
      .Static<&KvUtil::SavePrivateChat>("SavePrivateChat")
      .Static<&IsAssetLoadEnd>("IsAssetLoadEnd")
      .Static<&InitAutoLoadData>("InitAutoLoadData");
}

}  // namespace lua::bind
