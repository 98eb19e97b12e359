#pragma once
// Engine web requests: http(s) (certificates checked), file:// and jar:file://<zip>!/<entry>,
// into memory or into a file, with progress, timeouts and an error text.
//
// All transfers of the process run on one transfer thread that owns a single curl multi
// handle, so connections to the same server are kept and reused across requests.
// By default progress and completion are delivered on the main thread (MainThread::Post,
// drained once per frame); a request can instead report on the transfer thread itself,
// which is what clients with their own threading (the update worker's client) use.
//
// Typical use in a routine:
//   auto req = engine::WebRequest::Get(url);
//   co_await req->Send();
//   if (req->IsError()) ... else use req->Text();
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/routine.h"
#include "engine/core/steady_clock.h"
#include "engine/io/url_text.h"

namespace engine {

class WebRequest;

// co_await in a routine: resumes once the request is done (checked once a frame).
struct WaitForWebRequest {
  std::shared_ptr<WebRequest> request;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  enum class Result {
    InProgress,
    Success,
    ConnectionError,  // could not connect, timed out, TLS failure, bad URL...
    ProtocolError,    // the server answered with an HTTP status of 400 or more
    DataError,        // local side: missing file or zip entry, cannot write the target file
    Aborted,          // Abort() was called
  };
  enum class Delivery { MainThread, TransferThread };

  using ProgressFn = std::function<void(const WebRequest&)>;
  using CompleteFn = std::function<void(WebRequest&)>;

  // Body kept in memory (Text()/Bytes()).
  static std::shared_ptr<WebRequest> Get(std::string url);
  // Body written to `filePath`. The bytes go to a temporary file beside it that replaces
  // the target only when the transfer succeeded; a failed transfer leaves no target file.
  static std::shared_ptr<WebRequest> Download(std::string url, std::filesystem::path filePath);

  // The certificate authorities https requests trust, for the whole process: the system's
  // store (empty, the default), or the PEM certificates of a file (a private CA). Set it
  // before the first request.
  static void SetCaFile(std::filesystem::path pemFile);
  static std::filesystem::path CaFile();

  // Settings; only before Send().
  // Whole-request limit in seconds, on the request's clock (0: none, the default).
  void SetTimeout(double seconds) { timeout_ = seconds; }
  // Limit for connecting (default 30 s).
  void SetConnectTimeout(double seconds) { connectTimeout_ = seconds; }
  // The request fails when no byte arrives for this many seconds, before or after the
  // response headers (0: no limit, the default).
  void SetStallTimeout(double seconds) { stallTimeout_ = seconds; }
  // The slowest an http(s) transfer may be: it fails when fewer than `bytesPerSecond` ×
  // `seconds` bytes arrive in any `seconds` of it (headers and body, connecting included).
  // A server that trickles a byte now and then passes every stall limit, so every request
  // has this floor; 0 for either turns it off.
  void SetRateFloor(double bytesPerSecond, double seconds) {
    rateFloor_ = bytesPerSecond;
    rateWindow_ = seconds;
  }
  static constexpr double kRateFloor = 1024;  // bytes per second
  static constexpr double kRateWindow = 10;   // seconds
  // The clock the whole-request, stall and rate limits are measured on (the real one by
  // default; connecting is timed by the transport on the real clock).
  void SetClock(std::shared_ptr<SteadyClock> clock) {
    if (clock) clock_ = std::move(clock);
  }
  void SetDelivery(Delivery d) { delivery_ = d; }
  // The most bytes of an http(s) body kept in memory (kMaxMemoryBody by default); a longer
  // body fails the request with a DataError instead of filling the memory. Local files
  // (file://, jar:) and downloads into a file have no such limit.
  void SetMaxMemoryBody(uint64_t bytes) { maxMemoryBody_ = bytes; }
  static constexpr uint64_t kMaxMemoryBody = uint64_t{256} << 20;
  // For a download into a file: take the MD5 of the body while it arrives, on a thread
  // beside the transfer thread, and keep it with the finished file (Md5Records), so that
  // verifying it reads nothing again. The digest is also Md5().
  void SetHashBody(bool on) { hashBody_ = on; }
  // With SetHashBody: the file is moved into place only when its MD5 is this one (32 lower-
  // case hexadecimal digits); otherwise the request fails with a DataError naming both.
  void SetExpectedMd5(std::string md5) { expectedMd5_ = std::move(md5); }
  // Main-thread delivery coalesces progress (at most one pending report); transfer-thread
  // delivery reports every chunk as it arrives.
  void OnProgress(ProgressFn fn) { onProgress_ = std::move(fn); }
  // Called once, then released.
  void OnComplete(CompleteFn fn) { onComplete_ = std::move(fn); }

  // Starts the transfer and returns at once; the result can be awaited in a routine.
  // A request is sent once (later calls only return the awaiter).
  WaitForWebRequest Send();
  // Ends the transfer early with Result::Aborted (the completion still comes).
  void Abort();

  // True once the completion has been delivered (for main-thread delivery: on the main
  // thread, so a routine polling it sees the results together with the flag).
  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  // Blocks until the transfer thread has finished the request (results readable), without
  // waiting for the delivery. Returns false on timeout.
  bool WaitFinished(std::chrono::milliseconds timeout) const;

  Result GetResult() const { return result_; }
  bool IsError() const { return result_ != Result::Success && result_ != Result::InProgress; }
  // Empty on success.
  const std::string& Error() const { return error_; }
  // The request failed for its time: nothing arrived within the stall limit, it was slower
  // than its floor, or connecting took longer than allowed.
  bool TimedOut() const { return timedOut_; }
  // HTTP status (0 for file:// and jar: requests, or when no response came).
  long ResponseCode() const { return responseCode_; }
  const std::string& Text() const { return body_; }
  const std::string& Bytes() const { return body_; }
  // The body's MD5 when it was hashed while received (SetHashBody) and the file is in place.
  const std::string& Md5() const { return md5_; }

  const std::string& Url() const { return url_; }
  const std::filesystem::path& FilePath() const { return filePath_; }
  bool ToFile() const { return !filePath_.empty(); }
  uint64_t BytesReceived() const { return received_.load(std::memory_order_relaxed); }
  // -1 when the size is not known (yet).
  int64_t TotalBytes() const { return total_.load(std::memory_order_relaxed); }
  // 0..1; 0 while the size is unknown and 1 once done.
  float Progress() const;

  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

 private:
  WebRequest(std::string url, std::filesystem::path filePath);
  friend struct WebRequestAccess;

  std::string url_;
  std::filesystem::path filePath_;
  double timeout_ = 0;
  double connectTimeout_ = 30;
  double stallTimeout_ = 0;
  double rateFloor_ = kRateFloor;
  double rateWindow_ = kRateWindow;
  std::shared_ptr<SteadyClock> clock_ = SteadyClock::Real();
  Delivery delivery_ = Delivery::MainThread;
  bool hashBody_ = false;
  uint64_t maxMemoryBody_ = kMaxMemoryBody;
  std::string expectedMd5_;
  ProgressFn onProgress_;
  CompleteFn onComplete_;

  bool sent_ = false;
  std::atomic<bool> abort_{false};
  std::atomic<bool> done_{false};
  std::atomic<bool> progressPending_{false};
  std::atomic<uint64_t> received_{0};
  std::atomic<int64_t> total_{-1};

  // Written by the transfer thread before finished_ is set.
  Result result_ = Result::InProgress;
  std::string error_;
  bool timedOut_ = false;
  long responseCode_ = 0;
  std::string body_;
  std::string md5_;

  mutable std::mutex finishMutex_;
  mutable std::condition_variable finishCv_;
  bool finished_ = false;
};

}  // namespace engine
