/*
 * Carries a request's state between its caller, the transfer thread and the main thread. Send
 * submits the request once; the transfer side reports through ReportProgress and ends with Finish,
 * which stores the results before raising any flag. There are two flags: finished_ releases
 * WaitFinished, while done_ is what IsDone and waiting routines see.
 */
#include "engine/io/web_request.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/io/web_request_access.h"
#include "engine/io/web_transfer_thread.h"

namespace engine {

void WebRequestAccess::ReportProgress(WebRequest& r) {
  if (!r.onProgress_) return;
  if (r.delivery_ == WebRequest::Delivery::TransferThread) {
    try {
      r.onProgress_(r);
    } catch (const std::exception& e) {
      Log::Errorf("web request progress handler failed for {}: {}", r.url_, e.what());
    }
    return;
  }
  // At most one report is queued, and it reads the newest byte count when it runs. The flag is
  // cleared before the handler is called, so a chunk arriving meanwhile can queue the next report.
  if (r.progressPending_.exchange(true)) return;
  MainThread::Post([self = r.shared_from_this()] {
    self->progressPending_.store(false);
    if (self->onProgress_ && !self->IsDone()) self->onProgress_(*self);
  });
}

void WebRequestAccess::Finish(WebRequest& r, WebRequest::Result result, std::string error, long code, bool deliver) {
  r.result_ = result;
  r.error_ = std::move(error);
  r.responseCode_ = code;
  auto markFinished = [&r] {
    {
      // Set under the lock so a waiter between testing finished_ and going to sleep cannot miss
      // the notify.
      std::lock_guard lock(r.finishMutex_);
      r.finished_ = true;
    }
    r.finishCv_.notify_all();
  };
  if (!deliver) {
    markFinished();
    return;
  }
  if (r.delivery_ == WebRequest::Delivery::TransferThread) {
    // Done and completed before waiters wake, so WaitFinished also covers the handler.
    r.done_.store(true, std::memory_order_release);
    auto fn = std::move(r.onComplete_);
    r.onProgress_ = nullptr;
    if (fn) {
      try {
        fn(r);
      } catch (const std::exception& e) {
        Log::Errorf("web request completion handler failed for {}: {}", r.url_, e.what());
      }
    }
    markFinished();
    return;
  }
  // Waiters are released before the post, so a main thread blocked in WaitFinished does not wait
  // for a callback that only it can run.
  markFinished();
  MainThread::Post([self = r.shared_from_this()] {
    self->done_.store(true, std::memory_order_release);
    // Moving the handler out frees its captures after the call, which breaks the cycle when it
    // holds the request itself.
    auto fn = std::move(self->onComplete_);
    self->onProgress_ = nullptr;
    if (fn) fn(*self);
  });
}

bool WaitForWebRequest::await_ready() const noexcept { return !request || request->IsDone(); }

void WaitForWebRequest::await_suspend(Routine::Handle h) {
  detail::SetWait(h, WaitKind::Condition, 0, [r = request] { return r->IsDone(); });
}

WebRequest::WebRequest(std::string url, std::filesystem::path filePath)
    : url_(std::move(url)), filePath_(std::move(filePath)) {}

WebRequest::~WebRequest() = default;

namespace {
std::mutex g_caMutex;
std::filesystem::path g_caFile;
}  // namespace

void WebRequest::SetCaFile(std::filesystem::path pemFile) {
  std::lock_guard lock(g_caMutex);
  g_caFile = std::move(pemFile);
}

std::filesystem::path WebRequest::CaFile() {
  std::lock_guard lock(g_caMutex);
  return g_caFile;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), {}));
}

std::shared_ptr<WebRequest> WebRequest::Download(std::string url, std::filesystem::path filePath) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), std::move(filePath)));
}

WaitForWebRequest WebRequest::Send() {
  if (!sent_) {
    sent_ = true;
    web_transfer::Submit(shared_from_this());
  }
  return WaitForWebRequest{shared_from_this()};
}

void WebRequest::Abort() {
  // Only the first call on a sent request needs to wake the transfer thread, which may be sleeping
  // in its poll.
  if (abort_.exchange(true) || !sent_) return;
  web_transfer::Wake();
}

bool WebRequest::WaitFinished(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(finishMutex_);
  return finishCv_.wait_for(lock, timeout, [this] { return finished_; });
}

float WebRequest::Progress() const {
  if (IsDone()) return 1.0f;
  int64_t total = TotalBytes();
  // Covers an unknown size (-1) and an empty body (0), which would divide by zero; 512 of 2048
  // bytes gives 0.25.
  if (total <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(BytesReceived()) / static_cast<double>(total));
}

}  // namespace engine
