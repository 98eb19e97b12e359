#pragma once
// Fetches the "inGame" art bundles (characters, weapons, skins) in the background while the
// game runs. The scripts fill the queue from the manifest (KvUtil.InitAutoLoadData), start
// and stop it, register a progress function and ask whether a resource group has arrived
// (KvUtil.IsAssetLoadEnd).
//
// Each frame at most one new transfer starts, up to MaxDownLoadNum in flight. A transfer is
// an engine web request (all of them share the transfer thread's connections) written into
// tempPath, its MD5 computed as the bytes arrive, and moved into the data directory only
// when it matches; anything else goes back to the end of the queue, after a pause that grows
// with each failure of that file (1 s doubling to 30 s): there is no retry limit, so without
// the pause a file the server keeps refusing would be asked for many times a second for as
// long as the game runs. Main thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "framework/component_singleton.h"
#include "lua/ref.h"
#include "update/auto_data.h"

namespace Tessel {

class AutoDownloadAssetBundle : public ComponentSingleton<AutoDownloadAssetBundle> {
 public:
  COVE_TYPE_NAME(AutoDownloadAssetBundle)

  std::string webPath;
  std::string dataPath;
  std::string tempPath;
  std::map<std::string, pre_bundleData> loadAbAssetDic;
  std::deque<AutoData> dataQueue;
  lua::Function UpdateLuaFun;
  lua::Function LoadFailFun;
  bool isDownloading = false;
  int32_t allCount = 0;
  // The byte sums are kept in 64 bits: the scripts' numbers hold them exactly, so a
  // progress display never sees a sum wrap negative past 2 GB.
  int64_t totalSize = 0;
  int64_t curSize = 0;
  int32_t TimeOut = 20;
  int32_t MaxErrorCount = 3;
  bool isUpdate = false;
  int32_t curDownLoadNum = 0;
  int32_t MaxDownLoadNum = 5;

  void OnCreate() override;
  void OnUpdate() override;

  // Callable from the scripts.
  void init();
  void PushDownLoadData(const std::string& fileName, const std::string& md5, int64_t size);
  void StartDownload();
  void StopDownload();
  void SetDownLoadSpeed(bool isHigt) { MaxDownLoadNum = isHigt ? 12 : 5; }
  void SetMaxDownLoad(int32_t num) { MaxDownLoadNum = num; }
  void InitUpDateUrl(const std::string&) {}
  void RegisterRefreshCallBack(lua::Function callback) { UpdateLuaFun = std::move(callback); }
  void RegisterFailCallBack(lua::Function callback) { LoadFailFun = std::move(callback); }
  bool IsFinishLoad(const std::string& key) const;

  // The files waiting: the queue, then those pausing after a failure (soonest first).
  std::vector<AutoData> DataQueue() const;
  // Replaces every waiting file, pausing ones included.
  void SetDataQueue(const std::vector<AutoData>& queue);

  // Seconds a file waits before its next try after failing `errorCount` times.
  static double RetryPause(int32_t errorCount);

  // The resource group of a bundle name (without ".assetbundle"); std::invalid_argument
  // when the name has too few parts for its kind ("role" alone).
  static std::string GroupKey(const std::string& abName);

 private:
  engine::Routine Transfer(AutoData data);
  // Moves a verified temporary into the data directory; the reason when it cannot.
  std::string MoveIntoPlace(const AutoData& data, const std::string& md5);
  void Requeue(AutoData data, const std::string& why);
  // Files waiting (queued or pausing) but not taken yet.
  int64_t Waiting() const { return static_cast<int64_t>(dataQueue.size() + pausing_.size()); }

  // Failed files by the real time (realtimeSinceStartup) of their next try; they go back to
  // the end of dataQueue once it has come.
  std::multimap<double, AutoData> pausing_;
};

}  // namespace Tessel
