#include "update/thread_manager.h"

#include <fmt/format.h>

#include <condition_variable>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "framework/app_facade.h"
#include "framework/noti_const.h"
#include "update/calculagraph.h"
#include "update/tmq_web_client.h"

namespace Tessel {

namespace {
std::string ParamText(const std::any& a) { return BodyText(a); }
}  // namespace

// Everything the worker thread, the transfer callbacks and the watchdog share. Held by a
// shared_ptr so a late callback never reaches a destroyed component.
struct ThreadManager::Worker : std::enable_shared_from_this<Worker> {
  engine::Ref<ThreadManager> owner;

  std::mutex m_lockObject;  // guards `events` and `running`'s changes
  std::condition_variable eventsChanged;
  std::deque<ThreadEvent> events;
  std::shared_ptr<engine::SteadyClock> clock = engine::SteadyClock::Real();  // guarded by transferLock

  std::mutex transferLock;  // guards the client, the watchdog, the stopwatch and the file
  std::unique_ptr<TmqWebClient> client;
  std::shared_ptr<Calculagraph> _timer;
  Calculagraph::Event::Token timerToken = 0;
  std::chrono::steady_clock::time_point sw{};
  std::string currDownFile;

  std::thread thread;
  std::atomic<bool> running{false};

  // Hands a notice to the main thread, where the owner (if still there) handles it.
  void Notify(NotiData data) {
    engine::MainThread::Post([self = shared_from_this(), data = std::move(data)] {
      if (ThreadManager* tm = self->owner.Get()) tm->m_SyncEvent(data);
    });
  }

  // Progress reaches the main thread with the latest figures, one notice at a time: a large
  // file arrives in thousands of chunks between two frames, and the loading screen shows the
  // last of them anyway. Notices before and after it keep their order.
  std::mutex progressLock;
  std::optional<std::string> pendingProgress;  // the text of the notice on its way

  void NotifyProgress(std::string text) {
    {
      std::lock_guard lock(progressLock);
      const bool onItsWay = pendingProgress.has_value();
      pendingProgress = std::move(text);
      if (onItsWay) return;
    }
    engine::MainThread::Post([self = shared_from_this()] {
      std::string latest;
      {
        std::lock_guard lock(self->progressLock);
        latest = std::move(*self->pendingProgress);
        self->pendingProgress.reset();
      }
      if (ThreadManager* tm = self->owner.Get()) tm->m_SyncEvent(NotiData(NotiConst::UPDATE_PROGRESS, latest));
    });
  }

  // Sleeps until work arrives or the worker stops (no polling for the life of the process).
  void Loop() {
    for (;;) {
      ThreadEvent ev;
      {
        std::unique_lock lock(m_lockObject);
        eventsChanged.wait(lock, [&] { return !events.empty() || !running.load(); });
        if (!running.load()) return;
        ev = std::move(events.front());
        events.pop_front();
      }
      try {
        if (ev.Key == NotiConst::UPDATE_EXTRACT)
          OnExtractFile(ev.evParams);
        else if (ev.Key == NotiConst::UPDATE_DOWNLOAD)
          OnDownloadFile(ev.evParams);
      } catch (const std::exception& e) {
        engine::Log::Errorf("ThreadManager: {}", e.what());
      }
    }
  }

  void Stop() {
    {
      std::lock_guard lock(m_lockObject);
      running.store(false);
    }
    eventsChanged.notify_all();
  }

  void OnExtractFile(const std::vector<std::any>& params) {
    engine::Log::Warning("Thread evParams: >>" + std::to_string(params.size()));
    Notify(NotiData(NotiConst::UPDATE_DOWNLOAD, {}));
  }

  void OnDownloadFile(const std::vector<std::any>& params) {
    if (params.size() < 2) throw std::runtime_error("UpdateDownload needs a URL and a file");
    std::string url = ParamText(params[0]);
    std::lock_guard lock(transferLock);
    currDownFile = ParamText(params[1]);
    // Replacing the client cancels a transfer still running; a cancelled one sends nothing.
    client.reset();
    client = std::make_unique<TmqWebClient>(kTransferTimeout, clock);
    if (_timer) {
      _timer->Reset();
    } else {
      _timer = Calculagraph::Create(std::any(owner), clock);
      _timer->SetTimeout(client->Timeout);
      std::weak_ptr<Worker> weak = weak_from_this();
      timerToken = _timer->TimeOver.Attach([weak](const std::any&) {
        if (auto self = weak.lock()) self->TimerTimeOver();
      });
    }
    sw = std::chrono::steady_clock::now();
    std::weak_ptr<Worker> weak = weak_from_this();
    const std::string file = currDownFile;
    client->DownloadProgressChanged = [weak, file](const DownloadProgressChangedEventArgs& e) {
      if (auto self = weak.lock()) self->ProgressChanged(e, file);
    };
    client->DownloadFileCompleted = [weak, file, url](const AsyncCompletedEventArgs& e) {
      if (auto self = weak.lock()) self->Completed(e, file, url);
    };
    engine::Log::Info("开始下载:" + url);
    client->DownloadFileAsync(url, currDownFile);
    _timer->Start();
  }

  void ProgressChanged(const DownloadProgressChangedEventArgs& e, const std::string& file) {
    double elapsed;
    {
      std::lock_guard lock(transferLock);
      if (_timer) _timer->Reset();
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - sw).count();
    }
    double kb = static_cast<double>(e.BytesReceived) / 1024.0;
    std::string speed =
        elapsed <= 0 ? "0.1Mb/s"
                     : fmt::format("{:.1f} Mb/s", static_cast<double>(e.BytesReceived) / 1024.0 / elapsed / 1024.0);
    NotifyProgress(fmt::format("{}|{}|{}", kb, file, speed));
  }

  void Completed(const AsyncCompletedEventArgs& e, const std::string& file, const std::string& url) {
    if (e.Cancelled) return;
    // The driver only learns that the file is missing; the cause is said here.
    if (!e.Error.empty()) engine::Log::Errorf("Download of {} failed: {}", url, e.Error);
    {
      std::lock_guard lock(transferLock);
      sw = std::chrono::steady_clock::now();
    }
    // The transfer's status does not change the notice: the driver's check of the file
    // catches a missing or bad one.
    Notify(NotiData(NotiConst::UPDATE_DOWNLOAD, file));
  }

  void TimerTimeOver() {
    engine::Log::Info("计时器过期");
    DropTimer();
    Notify(NotiData(NotiConst::THREAD_FAILURE, std::string("Error")));
  }

  void DropTimer() {
    std::shared_ptr<Calculagraph> t;
    {
      std::lock_guard lock(transferLock);
      t = std::move(_timer);
    }
    if (t) {
      t->TimeOver.Detach(timerToken);
      t->Stop();
    }
  }

  void Shutdown() {
    DropTimer();
    Stop();
    if (thread.joinable()) thread.join();
    std::unique_ptr<TmqWebClient> c;
    {
      std::lock_guard lock(transferLock);
      c = std::move(client);
    }
    c.reset();  // cancels a running transfer; its late events find the worker gone (weak refs)
  }
};

ThreadManager::ThreadManager() : worker_(std::make_shared<Worker>()) {}

ThreadManager::~ThreadManager() {
  if (worker_) worker_->Shutdown();
}

void ThreadManager::OnCreate() {
  m_SyncEvent = [this](const NotiData& d) { OnSyncEvent(d); };
  worker_->owner = this;
}

void ThreadManager::OnStart() {
  if (worker_->running.exchange(true)) return;
  worker_->thread = std::thread([w = worker_] { w->Loop(); });
}

void ThreadManager::OnDestroy() {
  StopTimer();
  worker_->Shutdown();
}

void ThreadManager::AddEvent(ThreadEvent ev, Callback f) {
  {
    std::lock_guard lock(worker_->m_lockObject);
    func = std::move(f);
    worker_->events.push_back(std::move(ev));
  }
  worker_->eventsChanged.notify_one();
}

void ThreadManager::SetClock(std::shared_ptr<engine::SteadyClock> clock) {
  std::lock_guard lock(worker_->transferLock);
  worker_->clock = clock ? std::move(clock) : engine::SteadyClock::Real();
}

void ThreadManager::StopTimer() { worker_->DropTimer(); }

std::shared_ptr<engine::SteadyClock> ThreadManager::Clock() const {
  std::lock_guard lock(worker_->transferLock);
  return worker_->clock;
}

std::string ThreadManager::CurrentFile() const {
  std::lock_guard lock(worker_->transferLock);
  return worker_->currDownFile;
}

void ThreadManager::OnSyncEvent(const NotiData& data) {
  if (func) func(data);
  AppFacade::Instance().SendMessageCommand(data.evName, data.evParam);
}

}  // namespace Tessel
