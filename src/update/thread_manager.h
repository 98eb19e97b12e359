#pragma once
// The download worker: one thread with a locked queue of work items; it sleeps until an item
// arrives. Transfers report on the web client's thread and the watchdog on its own; every
// notice is handed to the main thread before it reaches the owner's callback or the
// facade's views.
#include <any>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/steady_clock.h"
#include "framework/manager.h"
#include "framework/noti_data.h"

class TmqWebClient;
class Calculagraph;

namespace Tessel {

struct ThreadEvent {
  std::string Key;
  std::vector<std::any> evParams;
};

class ThreadManager : public Manager {
 public:
  COVE_TYPE_NAME(ThreadManager)
  using Callback = std::function<void(const NotiData&)>;

  ThreadManager();
  ~ThreadManager() override;

  // Sets the owner's callback (each call replaces it) and queues the event.
  void AddEvent(ThreadEvent ev, Callback func);
  void StopTimer();
  int32_t Timeout() const { return _timeOut; }
  void SetTimeout(int32_t seconds) { _timeOut = seconds <= 0 ? 10 : seconds; }
  // Local path of the current transfer.
  std::string CurrentFile() const;
  // The clock of the watchdog and the transfers' stall limits (the real one by default);
  // applies from the next transfer on.
  void SetClock(std::shared_ptr<engine::SteadyClock> clock);
  std::shared_ptr<engine::SteadyClock> Clock() const;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // Seconds a transfer may go without progress before the watchdog fires.
  static constexpr int32_t kTransferTimeout = 10;

 private:
  struct Worker;
  void OnSyncEvent(const NotiData& data);

  std::shared_ptr<Worker> worker_;
  Callback func;
  Callback m_SyncEvent;
  int32_t _timeOut = 10;
};

}  // namespace Tessel
