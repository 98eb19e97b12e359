#pragma once
// The download worker's web client: downloads a URL into a file asynchronously, and every
// request it makes carries a limit: connecting, waiting for the response and each gap
// between received chunks may each take twice Timeout seconds. The worker's watchdog (a
// Calculagraph of Timeout seconds) decides about a stalled transfer and retries it; the
// client's own limit is wider so it never ends the transfer first, and only stops one that
// nobody watches any more.
//
// Progress and completion are raised on the engine's transfer thread, never on the main
// thread: a handler that touches update state or views must hand its notice over with
// engine::MainThread::Post.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/steady_clock.h"

namespace engine {
class WebRequest;
}

struct DownloadProgressChangedEventArgs {
  int64_t BytesReceived = 0;
  int64_t TotalBytesToReceive = -1;  // -1 when the server sent no length
  int ProgressPercentage = 0;
};

struct AsyncCompletedEventArgs {
  bool Cancelled = false;
  std::string Error;  // empty when the file was downloaded completely; else the HTTP status or the cause
  long HttpStatus = 0;
  std::string File;
};

class TmqWebClient {
 public:
  using ProgressHandler = std::function<void(const DownloadProgressChangedEventArgs&)>;
  using CompletedHandler = std::function<void(const AsyncCompletedEventArgs&)>;

  explicit TmqWebClient(int32_t timeout, std::shared_ptr<engine::SteadyClock> clock = engine::SteadyClock::Real());
  // Cancels a transfer still running (see CancelAsync).
  ~TmqWebClient();
  TmqWebClient(const TmqWebClient&) = delete;
  TmqWebClient& operator=(const TmqWebClient&) = delete;

  // Seconds; applied to each request when it is created.
  int32_t Timeout;

  // Attach before DownloadFileAsync. Raised once per received chunk, then once at the end.
  ProgressHandler DownloadProgressChanged;
  CompletedHandler DownloadFileCompleted;

  // Starts the download of `url` into `file` and returns at once. The file is created or
  // overwritten when the transfer completes; a failed transfer leaves no file behind (its
  // bytes go to a temporary file beside it). One download at a time per client: a second
  // call cancels the first.
  void DownloadFileAsync(const std::string& url, const std::string& file);
  // Stops the transfer: no event starts once this returns. It does not wait for a handler
  // that is already running on the transfer thread (so it is safe to call while holding a
  // lock that handler takes); handlers own copies of what they capture and stay valid.
  void CancelAsync();
  bool IsBusy() const;

 private:
  struct State;
  std::shared_ptr<engine::SteadyClock> clock_;
  std::shared_ptr<State> state_;
};
