// The update subsystem as the scripts see it: the background bundle downloader, its queued
// records, and the KvUtil forwarders that reach its one instance.
#include <stdexcept>

#include "lua/binder.h"
#include "update/auto_download_asset_bundle.h"

namespace lua::bind {

namespace {

using Tessel::AutoData;
using Tessel::AutoDownloadAssetBundle;

AutoDownloadAssetBundle& Downloader() {
  AutoDownloadAssetBundle* d = AutoDownloadAssetBundle::Instance();
  if (!d) throw std::runtime_error("there is no AutoDownloadAssetBundle in the scene");
  return *d;
}

bool IsAssetLoadEnd(const std::string& resName) { return Downloader().IsFinishLoad(resName); }
void InitAutoLoadData() { Downloader().init(); }
AutoDownloadAssetBundle* Instance() { return AutoDownloadAssetBundle::Instance(); }

bool IsDownloading(AutoDownloadAssetBundle& d) { return d.isDownloading; }
int32_t AllCount(AutoDownloadAssetBundle& d) { return d.allCount; }
int64_t TotalSize(AutoDownloadAssetBundle& d) { return d.totalSize; }
int32_t TimeOut(AutoDownloadAssetBundle& d) { return d.TimeOut; }
void SetTimeOut(AutoDownloadAssetBundle& d, int32_t v) { d.TimeOut = v; }
int32_t MaxErrorCount(AutoDownloadAssetBundle& d) { return d.MaxErrorCount; }
void SetMaxErrorCount(AutoDownloadAssetBundle& d, int32_t v) { d.MaxErrorCount = v; }
std::vector<AutoData> DataQueue(AutoDownloadAssetBundle& d) { return d.DataQueue(); }
void SetDataQueue(AutoDownloadAssetBundle& d, std::vector<AutoData> q) { d.SetDataQueue(q); }

}  // namespace

void Update(State& s) {
  Class<AutoData>(s, "AutoData")
      .Constructor<std::string, std::string, std::string, std::string, int64_t>()
      .Field<&AutoData::Name>("Name")
      .Field<&AutoData::MD5>("MD5")
      .Field<&AutoData::Size>("Size")
      .Field<&AutoData::AbName>("AbName")
      .Field<&AutoData::ResName>("ResName")
      .Field<&AutoData::ErrorCount>("ErrorCount");

  Class<Tessel::pre_bundleData>(s, "pre_bundleData")
      .Constructor<>()
      .Field<&Tessel::pre_bundleData::totalNum>("totalNum")
      .Field<&Tessel::pre_bundleData::finishdownloadNum>("finishdownloadNum")
      .Method<&Tessel::pre_bundleData::IsFinish>("IsFinish");

  Class<AutoDownloadAssetBundle>(s, "AutoDownloadAssetBundle")
      .Base<engine::Component>("Component")
      .StaticProperty<&Instance>("Instance")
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
      .Property<&DataQueue, &SetDataQueue>("DataQueue")
      .Property<&IsDownloading>("IsDownloading")
      .Property<&AllCount>("AllCount")
      .Property<&TotalSize>("TotalSize")
      .Property<&TimeOut, &SetTimeOut>("TimeOut")
      .Property<&MaxErrorCount, &SetMaxErrorCount>("MaxErrorCount")
      .Field<&AutoDownloadAssetBundle::isDownloading>("isDownloading")
      .Field<&AutoDownloadAssetBundle::MaxDownLoadNum>("MaxDownLoadNum")
      .ReadOnlyField<&AutoDownloadAssetBundle::curDownLoadNum>("curDownLoadNum")
      .ReadOnlyField<&AutoDownloadAssetBundle::curSize>("curSize")
      .ReadOnlyField<&AutoDownloadAssetBundle::isUpdate>("isUpdate");

  StaticClass(s, "KvUtil")
      .Static<&IsAssetLoadEnd>("IsAssetLoadEnd")
      .Static<&InitAutoLoadData>("InitAutoLoadData");
}

}  // namespace lua::bind
