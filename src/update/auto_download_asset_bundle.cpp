/*
 * Works through a queue of missing art bundles, one routine per file. init and PushDownLoadData
 * enter files, OnUpdate hands them to Transfer, and Transfer ends in MoveIntoPlace or in Requeue,
 * whose parked files OnUpdate later puts back in the queue. A waiting file sits in dataQueue or
 * pausing_; one being fetched is held by its routine. Group totals rise on entry and arrivals on
 * success, and IsFinishLoad compares the two. No transfer starts until StartDownload has set
 * isUpdate.
 */
#include "update/auto_download_asset_bundle.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/log_text.h"
#include "engine/core/time.h"
#include "engine/io/md5_records.h"
#include "engine/io/web_request.h"
#include "framework/kv_util_channel.h"
#include "framework/text_fields.h"
#include "framework/util.h"
#include "lua/function_call.h"
#include "engine/io/files.h"
#include "update/update_files.h"

namespace fs = std::filesystem;

namespace Tessel {

namespace {

std::string WithoutBundleSuffix(std::string name) {
  static constexpr std::string_view kSuffix = ".assetbundle";
  // Cuts out each occurrence, wherever it stands: "role_7.assetbundle" gives "role_7". Every round
  // shortens the name, so the loop ends.
  for (size_t at; (at = name.find(kSuffix)) != std::string::npos;) name.erase(at, kSuffix.size());
  return name;
}

// A failure is logged the first time and then every tenth time: a file that keeps failing
// keeps coming back, and the log must not fill with it.
bool WorthLogging(int32_t errorCount) { return errorCount == 1 || errorCount % 10 == 0; }

// The byte sums come from a manifest or a script: past the range they stay at its end
// rather than wrap.
void AddBytes(int64_t& sum, int64_t bytes) {
  // On overflow the builtin returns true and leaves a wrapped value in sum; the sign of the addend
  // tells which end was passed.
  if (__builtin_add_overflow(sum, bytes, &sum))
    sum = bytes > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

void AutoDownloadAssetBundle::OnCreate() {
  ComponentSingleton<AutoDownloadAssetBundle>::OnCreate();
  // Paths are joined by plain concatenation here and in Transfer, so the update URL and the data
  // path must end in a slash.
  webPath = KvUtil::GetUpdateUrl() + "skinRes/";
  dataPath = Util::DataPath();
  tempPath = dataPath + "temp/";
  // The folder is made when downloading starts, not now: at creation the update has not yet
  // unpacked into (and marked) the data directory, which must still be empty then.
}

void AutoDownloadAssetBundle::OnUpdate() {
  const double now = engine::Time::realtimeSinceStartup();
  while (!pausing_.empty() && pausing_.begin()->first <= now) {
    dataQueue.push_back(std::move(pausing_.begin()->second));
    pausing_.erase(pausing_.begin());
  }
  // Stopping or lowering the limit only holds back new transfers; those in flight run on, and due
  // files still return to the queue above.
  if (!isUpdate || dataQueue.empty() || curDownLoadNum >= MaxDownLoadNum) return;
  curDownLoadNum += 1;
  AutoData next = std::move(dataQueue.front());
  dataQueue.pop_front();
  StartRoutine(Transfer(std::move(next)));
}

// Only the leading parts count: "role_7_a" and "role_7_b" share "fightRole_7", "weapon_3_a" gives
// "fightWeapon_3", and "weapon_fm_3_a" keeps one part more, "fightWeapon_fm_3".
std::string AutoDownloadAssetBundle::GroupKey(const std::string& abName) {
  const std::vector<std::string> p = SplitFields(abName, '_');
  auto part = [&](size_t i) -> const std::string& {
    if (i >= p.size())
      throw std::invalid_argument("bundle name \"" + abName + "\" has too few parts for its resource group");
    return p[i];
  };
  if (p[0] == "role") return "fightRole_" + part(1);
  if (p[0] == "weapon") {
    if (part(1) == "fm") return "fightWeapon_" + part(1) + "_" + part(2);
    return "fightWeapon_" + part(1);
  }
  if (p[0] == "denglu") return part(1) == "role" || part(1) == "weapon" ? abName : std::string();
  return abName;
}

void AutoDownloadAssetBundle::init() {
  const std::string text = ReadWholeFile(fs::path(dataPath) / kFilesTxt);  // a missing manifest raises
  size_t lineNumber = 0;
  for (const std::string& raw : SplitFields(text, '\n')) {
    ++lineNumber;
    std::string line = raw;
    // With CRLF line ends the last field would otherwise keep its carriage return and fail the
    // "inGame" comparison below.
    std::erase(line, '\r');
    if (line.empty()) continue;
    const std::vector<std::string> f = SplitFields(line, '|');
    if (f.size() != 5 || f[4] != "inGame") continue;
    const std::string_view sizeText = TrimBlanks(f[2]);
    int64_t size = 0;
    auto [end, err] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // from_chars stops at the first character it cannot use, so "12x" would pass as 12 without the
    // end check.
    if (err != std::errc() || end != sizeText.data() + sizeText.size() || size < 0) {
      engine::Log::Errorf("AutoDownloadAssetBundle: files.txt line {}: size \"{}\" is not a byte count", lineNumber,
                          engine::LogText(f[2]));
      continue;
    }
    if (std::string why = engine::CheckRelativePath(f[0]); !why.empty()) {
      engine::Log::Errorf("AutoDownloadAssetBundle: files.txt line {}: \"{}\" refused: {}", lineNumber,
                          engine::LogText(f[0]), why);
      continue;
    }
    PushDownLoadData(f[0], std::string(TrimBlanks(f[1])), size);
  }
  engine::Log::Info("init>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
}

void AutoDownloadAssetBundle::PushDownLoadData(const std::string& fileName, const std::string& md5, int64_t size) {
  // The name comes from a manifest or a script: it is joined only under the two roots.
  const fs::path target = engine::JoinUnderRoot(dataPath, fileName, "background file");
  const fs::path temp = engine::JoinUnderRoot(tempPath, fileName, "background file");
  std::error_code ec;
  // Only presence is tested, not the MD5. A file already there is not counted either, so a group
  // with nothing missing gets no entry, which IsFinishLoad takes as finished.
  if (fs::exists(target, ec)) return;
  fs::remove(temp, ec);
  std::string abname = WithoutBundleSuffix(fileName);
  // GroupKey can throw, so it runs before any counter or the queue changes.
  std::string resname = GroupKey(abname);
  loadAbAssetDic[resname].totalNum += 1;
  dataQueue.emplace_back(fileName, md5, std::move(abname), std::move(resname), size);
  allCount += 1;
  AddBytes(totalSize, size);
}

void AutoDownloadAssetBundle::StartDownload() {
  engine::Log::Info("StartDownload  allCount:" + std::to_string(allCount));
  std::error_code ec;
  fs::create_directories(tempPath, ec);
  if (ec) engine::Log::Errorf("AutoDownloadAssetBundle: cannot create {}: {}", tempPath, ec.message());
  isUpdate = true;
}

void AutoDownloadAssetBundle::StopDownload() {
  engine::Log::Info("StopDownload");
  isUpdate = false;
}

bool AutoDownloadAssetBundle::IsFinishLoad(const std::string& key) const {
  auto it = loadAbAssetDic.find(key);
  return it == loadAbAssetDic.end() || it->second.IsFinish();
}

std::vector<AutoData> AutoDownloadAssetBundle::DataQueue() const {
  std::vector<AutoData> all(dataQueue.begin(), dataQueue.end());
  for (const auto& [due, data] : pausing_) all.push_back(data);
  return all;
}

void AutoDownloadAssetBundle::SetDataQueue(const std::vector<AutoData>& queue) {
  dataQueue.assign(queue.begin(), queue.end());
  pausing_.clear();
  allCount = static_cast<int32_t>(dataQueue.size());
}

double AutoDownloadAssetBundle::RetryPause(int32_t errorCount) {
  constexpr double kFirst = 1, kLongest = 30;
  // Failures 1 to 5 give 1, 2, 4, 8 and 16 s; from the sixth on, 32 is cut to 30. The clamp also
  // keeps the shift in range however high the count climbs.
  const int doublings = std::clamp(errorCount - 1, 0, 5);  // 2^5 s is already past the longest
  return std::min(kFirst * (1 << doublings), kLongest);
}

// Takes the record by value because the routine outlives the OnUpdate call that started it. The
// outcome travels in why, where empty means success.
engine::Routine AutoDownloadAssetBundle::Transfer(AutoData data) {
  const std::string temp = tempPath + data.Name;
  std::error_code ec;
  fs::create_directories(fs::path(temp).parent_path(), ec);
  auto req = engine::WebRequest::Download(webPath + engine::EscapeUrlPath(data.Name), temp);
  req->SetHashBody(true);
  co_await req->Send();
  std::string why;
  std::string md5;
  if (req->IsError()) {
    why = req->Error();
  } else {
    try {
      md5 = Util::md5file(temp);  // answered from the digest taken while receiving
    } catch (const std::exception& e) {
      why = e.what();
    }
    if (why.empty() && md5 != data.MD5) {
      why = "MD5 " + md5 + " differs from the manifest's " + data.MD5;
      fs::remove(temp, ec);
    }
  }
  if (why.empty()) why = MoveIntoPlace(data, md5);
  if (why.empty()) {
    auto group = loadAbAssetDic.find(data.ResName);
    if (group != loadAbAssetDic.end())
      group->second.finishdownloadNum += 1;
    else
      engine::Log::Error("找不到resname:" + data.ResName);
    AddBytes(curSize, data.Size);
    // The first number counts files no longer waiting, those in flight included: 10 entered and 4
    // waiting gives 6.
    if (UpdateLuaFun) UpdateLuaFun.Call(static_cast<int64_t>(allCount) - Waiting(), data.ResName, curSize);
  } else {
    Requeue(std::move(data), why);
  }
  // Gives back the slot OnUpdate took, after success and requeue alike; an early co_return above
  // would leave it taken.
  curDownLoadNum -= 1;
}

std::string AutoDownloadAssetBundle::MoveIntoPlace(const AutoData& data, const std::string& md5) {
  const fs::path from = tempPath + data.Name;
  const fs::path to = dataPath + data.Name;
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::remove(to, ec);
  fs::rename(from, to, ec);
  // Each call overwrites ec, so this tests the rename alone; a folder that could not be made shows
  // up here as a failed rename.
  if (ec) {
    fs::remove(from, ec);
    return "cannot move it into " + to.string() + ": " + ec.message();
  }
  engine::Md5Records::Remember(to.string(), md5);
  return {};
}

void AutoDownloadAssetBundle::Requeue(AutoData data, const std::string& why) {
  data.ErrorCount += 1;
  const double pause = RetryPause(data.ErrorCount);
  if (WorthLogging(data.ErrorCount))
    engine::Log::Warningf("Background download of {} failed ({} time(s)): {}; tried again in {} s", data.Name,
                          data.ErrorCount, why, pause);
  // Keyed by due time, which lets OnUpdate stop at the first entry not yet due; a multimap keeps
  // files whose times are equal.
  pausing_.emplace(engine::Time::realtimeSinceStartup() + pause, std::move(data));
}

}  // namespace Tessel
