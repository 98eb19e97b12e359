// The update driver's fast update: the files of the update are fetched up to kFastInFlight at
// a time on the transfer thread's kept connections, hashed as they arrive, and taken in the
// manifest's order as soon as they are in, as many in one frame as have arrived. Everything
// the one-at-a-time update says (notices to the views, log lines, the loading screen's
// progress) is said in the same order, at the moment each file is taken.
#include <fmt/format.h>

#include <chrono>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/web_request.h"
#include "framework/app_facade.h"
#include "framework/manager_name.h"
#include "framework/noti_const.h"
#include "framework/text_fields.h"
#include "framework/util.h"
#include "update/game_manager.h"
#include "update/thread_manager.h"

namespace Tessel {

namespace {

struct FastFile {
  std::string url;  // without the token
  std::string local;
  std::string md5;
  std::shared_ptr<engine::WebRequest> request;
};

}  // namespace

engine::Routine GameManager::FastDownloads(UpdateList entries, std::string base, std::string token,
                                           std::string* failed) {
  auto* tm = facade().GetManager<ThreadManager>(ManagerName::Thread);
  const auto clock = tm ? tm->Clock() : engine::SteadyClock::Real();
  std::vector<FastFile> files;
  files.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    const auto fields = SplitFields(value, '|');
    files.push_back({base + engine::EscapeUrlPath(GameVersion + "/" + key),
                     std::string(TrimBlanks(Util::DataPath() + (fields.size() > 1 ? fields[1] : key))), fields[0],
                     nullptr});
  }
  // The watchdog's limit, on its clock: a transfer silent that long fails as a stall.
  auto launch = [&](FastFile& f) {
    f.request = engine::WebRequest::Download(f.url + "?v=" + token, f.local);
    f.request->SetConnectTimeout(ThreadManager::kTransferTimeout);
    f.request->SetStallTimeout(ThreadManager::kTransferTimeout);
    f.request->SetClock(clock);
    f.request->SetHashBody(true);
    f.request->SetExpectedMd5(f.md5);  // a file that does not verify never takes its place
    f.request->Send();
  };
  // What the worker and the driver report of a file in the one-at-a-time update.
  auto notify = [&](const char* name, const std::string& body) {
    OnThreadCompleted(NotiData(name, body));
    facade().SendMessageCommand(name, body);
  };
  size_t launched = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    FastFile& f = files[i];
    downFailNum = 0;
    downFail = false;
    engine::Log::Info(fmt::format("准备下载{}", f.url));
    for (; launched < files.size() && launched < i + kFastInFlight; ++launched) launch(files[launched]);
    const auto began = std::chrono::steady_clock::now();
    engine::Log::Info("开始下载:" + f.url + "?v=" + token);
    for (;;) {
      // The condition holds a plain pointer: f.request owns the request for the whole wait.
      if (!f.request->IsDone()) {
        engine::WaitUntil done{[r = f.request.get()] { return r->IsDone(); }};
        co_await done;
      }
      if (!f.request->TimedOut()) break;
      // A stall: what the watchdog does in the one-at-a-time update, then the driver's retry.
      engine::Log::Info("计时器过期");
      notify(NotiConst::THREAD_FAILURE, "Error");
      co_await engine::EndOfFrame{};
      engine::Log::Error("下载失败，重新下载" + f.url);
      launch(f);
      engine::Log::Info("开始下载:" + f.url + "?v=" + token);
      downFail = false;
      downFailNum += 1;
      if (downFailNum >= 4) {
        co_await engine::EndOfFrame{};
        if (!f.request->IsDone() || f.request->TimedOut()) {
          f.request->Abort();
          engine::Log::Error("下载超过3次，更新失败。");
          Send(NotiConst::UPDATE_FAILURE, "Timed out");
          *failed = "Timed out";
          co_return;
        }
      }
    }
    const engine::WebRequest& r = *f.request;
    if (r.IsError()) engine::Log::Errorf("Download of {} failed: {}", r.Url(), r.Error());
    if (r.BytesReceived() > 0) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      const double received = static_cast<double>(r.BytesReceived());
      facade().SendMessageCommand(NotiConst::UPDATE_PROGRESS,
                                  fmt::format("{}|{}|{}", received / 1024.0, f.local,
                                              seconds <= 0 ? std::string("0.1Mb/s")
                                                           : fmt::format("{:.1f} Mb/s", received / 1048576.0 / seconds)));
    }
    notify(NotiConst::UPDATE_DOWNLOAD, f.local);
    std::string localMd5 = r.Md5();
    f.request.reset();
    if (!CountDownloaded(f.local)) {
      *failed = "Md5Error";
      co_return;
    }
    if (localMd5.empty()) {
      try {
        localMd5 = Util::md5file(f.local);
      } catch (const std::exception& e) {
        engine::Log::Error(e.what());
      }
    }
    if (!CheckMd5(f.local, localMd5, f.md5)) {
      *failed = "Md5Error";
      co_return;
    }
  }
}

}  // namespace Tessel
