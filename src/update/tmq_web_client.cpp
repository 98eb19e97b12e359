#include "update/tmq_web_client.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/io/web_request.h"

// One download's link between the transfer thread and the client. Handlers are copied in at
// start, so a client that is replaced or destroyed cannot be reached from a late event.
struct TmqWebClient::State {
  std::shared_ptr<engine::WebRequest> request;
  ProgressHandler progress;
  CompletedHandler completed;
  std::string file;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};

  template <class Fn>
  void Raise(Fn&& fn) {
    if (cancelled.load()) return;
    try {
      fn();
    } catch (const std::exception& e) {
      engine::Log::Errorf("download handler for {} failed: {}", file, e.what());
    }
  }

  // Does not wait for a handler already running on the transfer thread: callers cancel
  // while holding their own locks, which such a handler may be about to take.
  void Cancel() {
    cancelled.store(true);
    if (request) request->Abort();
  }
};

TmqWebClient::TmqWebClient(int32_t timeout, std::shared_ptr<engine::SteadyClock> clock)
    : Timeout(timeout), clock_(clock ? std::move(clock) : engine::SteadyClock::Real()) {}

TmqWebClient::~TmqWebClient() { CancelAsync(); }

void TmqWebClient::DownloadFileAsync(const std::string& url, const std::string& file) {
  CancelAsync();
  auto state = std::make_shared<State>();
  state->progress = DownloadProgressChanged;
  state->completed = DownloadFileCompleted;
  state->file = file;

  auto req = engine::WebRequest::Download(url, file);
  const double seconds = Timeout > 0 ? 2.0 * Timeout : 0;
  req->SetConnectTimeout(seconds);
  req->SetStallTimeout(seconds);
  // A trickle keeps the worker's watchdog fed: the floor ends it, after the watchdog's time.
  req->SetRateFloor(engine::WebRequest::kRateFloor, seconds);
  req->SetClock(clock_);
  req->SetHashBody(true);  // the driver's MD5 check then reads nothing again
  req->SetDelivery(engine::WebRequest::Delivery::TransferThread);
  std::weak_ptr<State> weak = state;
  req->OnProgress([weak](const engine::WebRequest& r) {
    auto s = weak.lock();
    if (!s || !s->progress) return;
    DownloadProgressChangedEventArgs args;
    args.BytesReceived = static_cast<int64_t>(r.BytesReceived());
    args.TotalBytesToReceive = r.TotalBytes();
    if (args.TotalBytesToReceive > 0)
      args.ProgressPercentage = static_cast<int>(args.BytesReceived * 100 / args.TotalBytesToReceive);
    s->Raise([&] { s->progress(args); });
  });
  req->OnComplete([weak](engine::WebRequest& r) {
    auto s = weak.lock();
    if (!s) return;
    s->finished.store(true);
    if (!s->completed) return;
    AsyncCompletedEventArgs args;
    args.Cancelled = r.GetResult() == engine::WebRequest::Result::Aborted;
    args.Error = r.Error();
    args.HttpStatus = r.ResponseCode();
    args.File = s->file;
    s->Raise([&] { s->completed(args); });
  });
  state->request = req;
  state_ = state;
  req->Send();
}

void TmqWebClient::CancelAsync() {
  if (!state_) return;
  state_->Cancel();
  state_.reset();
}

bool TmqWebClient::IsBusy() const { return state_ && !state_->finished.load(); }
