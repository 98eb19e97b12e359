#pragma once
// The update driver: brings the local content up to date, then starts the Lua scripts.
// One pass per start: extract check -> (unpack) -> review check -> update check ->
// (ask) -> download -> asset loader -> Lua start. Every step is a frame-resumed routine;
// progress reaches the loading screen as notifications through the facade.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "framework/manager.h"
#include "framework/noti_data.h"
#include "update/start_report.h"
#include "update/update_signatures.h"

namespace Tessel {

class GameManager : public Manager {
 public:
  COVE_TYPE_NAME(GameManager)

  static inline bool initialize = false;
  static constexpr size_t kFastInFlight = 8;  // files in flight in the fast update

  explicit GameManager(UpdateDriverSettings settings = {});
  // This start's outcome (the settings' report).
  const StartReport& report() const { return *settings_.report; }

  std::string newverstr;
  std::vector<std::string> channels;
  std::vector<std::string> downloadFiles;
  int32_t downloadFileNums = 0;
  int64_t downloadFileSize = 0;
  int32_t downFailNum = 0;
  bool downFail = false;
  // path (manifest field 3) -> md5 + "|" + path, in server-manifest order.
  std::vector<std::pair<std::string, std::string>> mustUpdateFiles;
  int32_t mustNum = 0;
  int64_t fileSize = 0;
  int64_t newver = 0;
  std::string filesText;
  std::string GameVersion = "1000";

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

  // Callable from the scripts.
  void CheckExtractResource();
  void ResetUpdate();
  void GotoUpdate();
  void OnResourceInited();

  void BeginDownload(const std::string& url, const std::string& file);
  bool IsDownOK(const std::string& file) const;
  void OnThreadCompleted(const NotiData& data);
  void OnUpdateFailed(const std::string& file);

  static std::string GetPkgVersion(const std::string& txt);
  static std::string GetGameVersion(const std::string& txt);
  static std::vector<std::string> TiShenIds(const std::string& txt);

  // Starts the asset loader's initialisation with OnResourceInited as its completion (the
  // loading screen does this once the update is over).
  void StartAssetLoader(engine::Component* host);

  // ---- Updates while the game runs (`cove dev`) ----
  struct LiveUpdate {
    bool ok = false;
    std::vector<std::string> files;  // what was fetched (manifest paths); none: nothing newer
    std::string failure;             // when not ok: why, in one line
  };
  using LiveDone = std::function<void(const LiveUpdate&)>;
  // The update as a start runs it, on a game that runs: the server's "version.txt" and
  // "files.txt" (their signatures checked when the package holds keys), the changed files
  // fetched and MD5-checked, the new version stored. No question before a large download.
  // `done` gets what was fetched, or why it failed; a check asked for while one runs follows it.
  void CheckForUpdate(LiveDone done);
  // Starts the game's scripts again, as a completed update does, without a new process: the
  // running scripts are let go (Network.Unload, the Lua state closed), what they made is
  // destroyed, the bundles are closed, and on the next frame the asset loader reads the
  // manifest again and Main.lua, the logic modules, Network.Start and Game.OnInitOK run in a
  // fresh state. `done` gets "" when they started, else why not (the first error logged).
  void RestartScripts(std::function<void(const std::string&)> done);

 private:
  engine::Routine OnExtractResource();
  engine::Routine OnCheckTishen();
  engine::Routine OnUpdateResource();
  engine::Routine StartUpdate();
  engine::Routine CheckPackageBuild();
  // The package's "update.pub", read once per start: the keys the server's version and
  // manifests must be signed with, or none.
  engine::Routine LoadUpdateKeys();
  // Reads a file of the package: a web request on Android, a file read elsewhere.
  engine::Routine ReadPackageFile(std::string name, std::string* out, bool* ok);
  // Copies a package file into the data directory (old copy deleted first).
  engine::Routine CopyFromPackage(std::string name, std::string* error);
  void UnpackFailed(std::string_view file, const std::string& cause);
  void Send(const char* name, std::string body);
  using UpdateList = std::vector<std::pair<std::string, std::string>>;
  // The fast update's transfers of `entries`; sets `failed` to the failure it sent.
  engine::Routine FastDownloads(UpdateList entries, std::string base, std::string token, std::string* failed);
  // A downloaded file, after its transfer was reported: false (with "Md5Error" sent) when it
  // is missing; else counted and logged.
  bool CountDownloaded(const std::string& local);
  // False (the file removed, "Md5Error" sent) when the digests differ.
  bool CheckMd5(const std::string& local, const std::string& localMd5, const std::string& remoteMd5);
  void FailStart(const std::string& why);
  // What an update found and fetched so far, forgotten before it runs again.
  void ClearUpdateCounts();
  // The Lua start; false with the cause.
  bool StartScripts(std::string& why);
  void ConcludeLive(bool finished, const std::string& body);
  // Destroys every object the scripts made: all but those there before they first started.
  void DestroyScriptObjects();
  engine::Routine RestartRoutine(std::function<void(const std::string&)> done);
  void FinishRoutineError(const char* step, const std::exception& e, const char* failure = "");

  UpdateDriverSettings settings_;
  UpdateSignatures signatures_;
  // Set when the package holds "update.pub" but it is unusable: nothing from the server is
  // taken then (a broken key file must not turn checking off).
  std::string keyProblem_;
  LiveDone live_;                    // the running update's caller
  std::vector<LiveDone> liveQueue_;  // checks asked for meanwhile
  std::set<int32_t> shellObjects_;   // instance ids of the objects there before the scripts first ran
};

}  // namespace Tessel
