// The update driver's fast update: the files of the update are fetched up to kFastInFlight at
// a time on the transfer thread's kept connections, hashed as they arrive, and taken in the
// manifest's order as soon as they are in, as many in one frame as have arrived. Everything
// the one-at-a-time update says (notices to the views, log lines, the loading screen's
// progress) is said in the same order, at the moment each file is taken.
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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
};

// Keeps kFastInFlight transfers of the update running. A transfer that ends starts the next
// file at once, on the transfer thread, so the connections never wait for the driver's next
// frame; the driver takes the files in order as they are done.
class FastQueue : public std::enable_shared_from_this<FastQueue> {
 public:
  using Make = std::function<std::shared_ptr<engine::WebRequest>(const FastFile&)>;
  FastQueue(std::vector<FastFile> files, Make make) : files_(std::move(files)), make_(std::move(make)) {
    requests_.resize(files_.size());
    started_.resize(files_.size(), false);
  }
  const std::vector<FastFile>& files() const { return files_; }

  void Start() {
    std::lock_guard lock(mutex_);
    while (next_ < files_.size() && inFlight_ < GameManager::kFastInFlight) LaunchLocked(next_++);
  }
  // The request of file `i` (started by now, as the files before it are taken).
  std::shared_ptr<engine::WebRequest> Request(size_t i) {
    std::lock_guard lock(mutex_);
    if (!started_[i]) LaunchLocked(i);
    return requests_[i];
  }
  // File `i` again, after its transfer stalled.
  std::shared_ptr<engine::WebRequest> Relaunch(size_t i) {
    std::lock_guard lock(mutex_);
    LaunchLocked(i);
    return requests_[i];
  }
  // Nothing more is started (the update ended or gave up); a file taken is let go.
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  void Release(size_t i) {
    std::lock_guard lock(mutex_);
    requests_[i].reset();
  }

 private:
  void LaunchLocked(size_t i) {
    auto req = make_(files_[i]);
    req->SetDelivery(engine::WebRequest::Delivery::TransferThread);
    req->OnComplete([weak = weak_from_this()](engine::WebRequest&) {
      if (auto self = weak.lock()) self->Finished();
    });
    requests_[i] = req;
    started_[i] = true;
    ++inFlight_;
    req->Send();
  }
  void Finished() {  // on the transfer thread
    std::lock_guard lock(mutex_);
    if (inFlight_ > 0) --inFlight_;
    while (!stopped_ && next_ < files_.size() && inFlight_ < GameManager::kFastInFlight) {
      if (!started_[next_]) LaunchLocked(next_);
      ++next_;
    }
  }

  std::mutex mutex_;
  const std::vector<FastFile> files_;
  const Make make_;
  std::vector<std::shared_ptr<engine::WebRequest>> requests_;  // guarded by mutex_, as the rest
  std::vector<bool> started_;
  size_t next_ = 0;  // the first file not started yet
  size_t inFlight_ = 0;
  bool stopped_ = false;
};

}  // namespace

engine::Routine GameManager::FastDownloads(UpdateList entries, std::string base, std::string token,
                                           std::string* failed) {
  auto* tm = facade().GetManager<ThreadManager>(ManagerName::Thread);
  const auto clock = tm ? tm->Clock() : engine::SteadyClock::Real();
  std::vector<FastFile> list;
  list.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    const auto fields = SplitFields(value, '|');
    list.push_back({base + engine::EscapeUrlPath(GameVersion + "/" + key),
                    std::string(TrimBlanks(Util::DataPath() + (fields.size() > 1 ? fields[1] : key))), fields[0]});
  }
  // The watchdog's limit, on its clock: a transfer silent that long fails as a stall.
  auto queue = std::make_shared<FastQueue>(std::move(list), [clock, token](const FastFile& f) {
    auto req = engine::WebRequest::Download(f.url + "?v=" + token, f.local);
    req->SetConnectTimeout(ThreadManager::kTransferTimeout);
    req->SetStallTimeout(ThreadManager::kTransferTimeout);
    req->SetClock(clock);
    req->SetHashBody(true);
    req->SetExpectedMd5(f.md5);  // a file that does not verify never takes its place
    return req;
  });
  struct StopOnExit {
    std::shared_ptr<FastQueue> q;
    ~StopOnExit() { q->Stop(); }
  } stopOnExit{queue};
  const std::vector<FastFile>& files = queue->files();
  // What the worker and the driver report of a file in the one-at-a-time update.
  auto notify = [&](const char* name, const std::string& body) {
    OnThreadCompleted(NotiData(name, body));
    facade().SendMessageCommand(name, body);
  };
  queue->Start();
  for (size_t i = 0; i < files.size(); ++i) {
    const FastFile& f = files[i];
    downFailNum = 0;
    downFail = false;
    engine::Log::Info(fmt::format("准备下载{}", f.url));
    std::shared_ptr<engine::WebRequest> request = queue->Request(i);
    const auto began = std::chrono::steady_clock::now();
    engine::Log::Info("开始下载:" + f.url + "?v=" + token);
    for (;;) {
      if (!request->IsDone()) {
        engine::WaitUntil done{[r = request.get()] { return r->IsDone(); }};  // `request` owns it meanwhile
        co_await done;
      }
      if (!request->TimedOut()) break;
      // A stall: what the watchdog does in the one-at-a-time update, then the driver's retry.
      engine::Log::Info("计时器过期");
      notify(NotiConst::THREAD_FAILURE, "Error");
      co_await engine::EndOfFrame{};
      engine::Log::Error("下载失败，重新下载" + f.url);
      request = queue->Relaunch(i);
      engine::Log::Info("开始下载:" + f.url + "?v=" + token);
      downFail = false;
      downFailNum += 1;
      if (downFailNum >= 4) {
        co_await engine::EndOfFrame{};
        if (!request->IsDone() || request->TimedOut()) {
          request->Abort();
          engine::Log::Error("下载超过3次，更新失败。");
          Send(NotiConst::UPDATE_FAILURE, "Timed out");
          *failed = "Timed out";
          co_return;
        }
      }
    }
    const engine::WebRequest& r = *request;
    if (r.IsError()) engine::Log::Errorf("Download of {} failed: {}", r.Url(), r.Error());
    if (r.BytesReceived() > 0) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      const double received = static_cast<double>(r.BytesReceived());
      facade().SendMessageCommand(
          NotiConst::UPDATE_PROGRESS,
          fmt::format(
              "{}|{}|{}", received / 1024.0, f.local,
              seconds <= 0 ? std::string("0.1Mb/s") : fmt::format("{:.1f} Mb/s", received / 1048576.0 / seconds)));
    }
    notify(NotiConst::UPDATE_DOWNLOAD, f.local);
    std::string localMd5 = r.Md5();
    request.reset();
    queue->Release(i);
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
