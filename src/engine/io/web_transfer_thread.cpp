#include "engine/io/web_transfer_thread.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/ascii.h"
#include "engine/core/build_info.h"
#include "engine/core/log.h"
#include "engine/core/log_text.h"
#include "engine/io/body_sink.h"
#include "engine/io/curl_on_demand.h"
#include "engine/io/jar_reader.h"
#include "engine/io/path_text.h"
#include "engine/io/web_request_access.h"

namespace engine {

namespace {

constexpr long kBufferSize = 256 * 1024;
constexpr curl_off_t kMaxReserve = 64 << 20;  // what a body may reserve on its announced length
constexpr size_t kMaxErrorPage = 64 << 10;    // what is kept of an error page

// The value of a header line "Name: value" when it is `name`'s (case-blind), else empty.
std::string_view HeaderValue(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      !EqualsIgnoringAsciiCase(line.substr(0, name.size()), name))
    return {};
  std::string_view value = line.substr(name.size() + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

class WebTransferThread {
 public:
  static WebTransferThread& Instance() {
    static WebTransferThread instance;
    return instance;
  }

  void Submit(std::shared_ptr<WebRequest> req) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(req));
    }
    Wake();
  }
  void Wake() {
    if (multi_)
      curl_multi_wakeup(multi_);
    else
      idle_.notify_one();
  }

 private:
  struct Transfer {
    std::shared_ptr<WebRequest> req;
    CURL* easy = nullptr;
    BodySink sink;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    bool sizeKnown = false;
    bool httpError = false;
    uint64_t memoryLimit = UINT64_MAX;     // the most body bytes kept in memory
    SteadyClock::Duration started{};       // on the request's clock
    SteadyClock::Duration lastActivity{};  // on the request's clock
    bool stalled = false;
    bool overTime = false;                // the whole-request limit passed
    bool encoded = false;                 // the body comes compressed: its announced length is not the body's
    double rateFloor = 0;                 // bytes per second; 0: none
    SteadyClock::Duration windowStart{};  // of the rate floor's current window
    uint64_t windowBytes = 0;
    bool tooSlow = false;
    void Touch(size_t bytes) {
      lastActivity = WebRequestAccess::Clock(*req).Now();
      windowBytes += bytes;
    }
  };

  // The rate floor, window after window on the request's clock: a trickle of a byte a second
  // passes every stall limit and would hold its caller for ever.
  static bool TooSlow(Transfer& t) {
    if (t.rateFloor <= 0) return false;
    const double window = WebRequestAccess::RateWindow(*t.req);
    const SteadyClock::Duration now = WebRequestAccess::Clock(*t.req).Now();
    if (now - t.windowStart < std::chrono::duration<double>(window)) return false;
    if (static_cast<double>(t.windowBytes) < t.rateFloor * window) return true;
    t.windowStart = now;
    t.windowBytes = 0;
    return false;
  }

  WebTransferThread() {
    BodyHasher::Instance();  // made first, so it outlives this thread's last Discard at exit
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 16L);
    thread_ = std::thread([this] { Run(); });
  }
  ~WebTransferThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    for (auto& [easy, t] : active_) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      t->sink.Discard();
      WebRequestAccess::Finish(*t->req, WebRequest::Result::Aborted, "engine shut down", 0, false);
    }
    active_.clear();
    jars_.Clear();
    if (multi_) curl_multi_cleanup(multi_);
  }

  void Run() {
    for (;;) {
      std::vector<std::shared_ptr<WebRequest>> batch;
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        batch.swap(incoming_);
      }
      for (auto& r : batch) Start(std::move(r));

      // Aborts and the limits, all on the request's clock (so a test can move it). curl's own
      // low-speed check averages over a window of seconds, so "nothing arrived for N
      // seconds" is measured here instead.
      std::vector<std::pair<CURL*, CURLcode>> ended;
      for (auto& [easy, t] : active_) {
        if (WebRequestAccess::AbortRequested(*t->req)) {
          ended.emplace_back(easy, CURLE_ABORTED_BY_CALLBACK);
        } else if (double stall = WebRequestAccess::StallTimeout(*t->req);
                   stall > 0 &&
                   WebRequestAccess::Clock(*t->req).Now() - t->lastActivity > std::chrono::duration<double>(stall)) {
          t->stalled = true;
          ended.emplace_back(easy, CURLE_OPERATION_TIMEDOUT);
        } else if (double whole = WebRequestAccess::Timeout(*t->req);
                   whole > 0 &&
                   WebRequestAccess::Clock(*t->req).Now() - t->started > std::chrono::duration<double>(whole)) {
          t->overTime = true;
          ended.emplace_back(easy, CURLE_OPERATION_TIMEDOUT);
        } else if (TooSlow(*t)) {
          t->tooSlow = true;
          ended.emplace_back(easy, CURLE_OPERATION_TIMEDOUT);
        }
      }
      for (auto& [easy, code] : ended) Complete(easy, code);

      if (!multi_) {  // no libcurl: requests other than jar: ones ended as they started
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return stop_ || !incoming_.empty(); });
        if (stop_) return;
        continue;
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg == CURLMSG_DONE) Complete(m->easy_handle, m->data.result);
      }
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        if (!incoming_.empty()) continue;
      }
      curl_multi_poll(multi_, nullptr, 0, active_.empty() ? 1000 : 200, nullptr);
    }
  }

  static size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->Touch(size * n);
    std::string_view line(data, size * n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new response (after a redirect or a 100 Continue) starts over.
      t->statusLine = std::string(line);
      t->encoded = false;
    } else if (std::string_view value = HeaderValue(line, "content-encoding"); !value.empty()) {
      t->encoded = !EqualsIgnoringAsciiCase(value, "identity");
    }
    return size * n;
  }

  // A body kept in memory grows with what the server sends: one too large for memory ends
  // the request with an error instead of an exception on the transfer thread.
  static size_t OnWrite(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    try {
      return Take(t, data, size * n);
    } catch (const std::exception& e) {  // bad_alloc, length_error
      t->sink.writeError = std::string("cannot keep the response in memory: ") + e.what();
      return CURL_WRITEFUNC_ERROR;
    }
  }

  static size_t Take(Transfer* t, char* data, size_t bytes) {
    t->Touch(bytes);
    WebRequest& r = *t->req;
    if (!t->sizeKnown) {
      t->sizeKnown = true;
      long code = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
      t->httpError = code >= 400;
      curl_off_t len = -1;
      if (!t->encoded && curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK && len >= 0) {
        WebRequestAccess::SetTotal(r, len);
        // The announced length is only the server's word: room for at most kMaxReserve on it.
        if (!r.ToFile() && !t->httpError)
          WebRequestAccess::Body(r).reserve(static_cast<size_t>(std::min<curl_off_t>(len, kMaxReserve)));
      }
    }
    // An error page is kept for a memory request (its head only: it is read for a message)
    // and never written into a target file.
    if (t->httpError) {
      std::string& page = WebRequestAccess::Body(r);
      if (!r.ToFile() && page.size() < kMaxErrorPage) page.append(data, std::min(bytes, kMaxErrorPage - page.size()));
      return bytes;
    }
    if (!r.ToFile() && WebRequestAccess::Body(r).size() + bytes > t->memoryLimit) {
      std::string().swap(WebRequestAccess::Body(r));  // the request fails: give the memory back now
      t->sink.writeError = fmt::format("the response is larger than {} bytes, the most kept in memory", t->memoryLimit);
      return CURL_WRITEFUNC_ERROR;
    }
    if (!t->sink.Write(data, bytes, WebRequestAccess::Body(r))) return CURL_WRITEFUNC_ERROR;
    WebRequestAccess::AddReceived(r, bytes);
    WebRequestAccess::ReportProgress(r);
    return bytes;
  }

  void Start(std::shared_ptr<WebRequest> req) {
    if (HasZeroByte(req->Url())) {
      WebRequestAccess::Finish(*req, WebRequest::Result::ConnectionError,
                               ZeroBytePathMessage("web request", req->Url()), 0, true);
      return;
    }
    if (req->Url().starts_with("jar:")) {
      jars_.Serve(*req);
      return;
    }
    // A fresh handle for each request (connections are kept by the multi handle, so they are
    // reused all the same): a handle passed through curl_easy_reset still holds its last
    // response's header record (libcurl 7.88), and a reply whose first header line is a
    // folded one then read freed memory.
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
      const std::string& unloaded = CurlLoadError();
      WebRequestAccess::Finish(*req, WebRequest::Result::ConnectionError,
                               "cannot start transfer: " + (unloaded.empty() ? "out of memory" : unloaded), 0, true);
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->req = std::move(req);
    t->easy = easy;
    t->sink.req = t->req.get();
    // Only what a server sends is bounded: a local file read into memory is as large as it is.
    if (!t->req->Url().starts_with("file:")) t->memoryLimit = WebRequestAccess::MaxMemoryBody(*t->req);
    if (WebRequestAccess::HashBody(*t->req)) t->sink.hash = std::make_shared<BodyHasher::Job>();
    t->Touch(0);
    t->windowStart = t->lastActivity;
    t->started = t->lastActivity;
    if (!t->req->Url().starts_with("file:")) t->rateFloor = WebRequestAccess::RateFloor(*t->req);
    WebRequest& r = *t->req;

    curl_easy_setopt(easy, CURLOPT_URL, r.Url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const std::string ca = WebRequest::CaFile().string(); !ca.empty())
      curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());  // curl keeps its own copy
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
    // Asks for the body as it is, and decodes one a server compressed without being asked
    // (HTTP allows it; some caches do it): "version.txt" must not read as binary.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "identity");
    static const std::string userAgent = std::string("cove/") + AppVersion();
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    auto ms = [](double s) { return static_cast<long>(s * 1000.0 + 0.5); };
    if (WebRequestAccess::ConnectTimeout(r) > 0)
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms(WebRequestAccess::ConnectTimeout(r)));
    CURLMcode mc = curl_multi_add_handle(multi_, easy);
    if (mc != CURLM_OK) {
      WebRequestAccess::Finish(r, WebRequest::Result::ConnectionError,
                               std::string("cannot start transfer: ") + curl_multi_strerror(mc), 0, true);
      curl_easy_cleanup(easy);
      return;
    }
    active_.emplace(easy, std::move(t));
  }

  void Complete(CURL* easy, CURLcode code) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    long http = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &http);
    curl_easy_cleanup(easy);

    WebRequest& r = *t->req;
    using R = WebRequest::Result;
    R result = R::Success;
    std::string error;
    if (WebRequestAccess::AbortRequested(r)) {
      result = R::Aborted;
      error = "aborted";
    } else if (t->stalled) {
      result = R::ConnectionError;
      error = fmt::format("timed out: no data received for {} seconds", WebRequestAccess::StallTimeout(r));
      WebRequestAccess::SetTimedOut(r);
    } else if (t->overTime) {
      result = R::ConnectionError;
      error = fmt::format("timed out: the request took longer than {} seconds", WebRequestAccess::Timeout(r));
      WebRequestAccess::SetTimedOut(r);
    } else if (t->tooSlow) {
      result = R::ConnectionError;
      error = fmt::format("timed out: fewer than {} bytes a second for {} seconds ({} bytes in that time)",
                          t->rateFloor, WebRequestAccess::RateWindow(r), t->windowBytes);
      WebRequestAccess::SetTimedOut(r);
    } else if (code != CURLE_OK) {
      if (code == CURLE_OPERATION_TIMEDOUT) WebRequestAccess::SetTimedOut(r);
      if (!t->sink.writeError.empty()) {
        result = R::DataError;
        error = t->sink.writeError;
      } else {
        result = code == CURLE_FILE_COULDNT_READ_FILE ? R::DataError : R::ConnectionError;
        error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
        if (code == CURLE_PEER_FAILED_VERIFICATION) error = "the server's certificate is not trusted: " + error;
      }
    } else if (http >= 400) {
      result = R::ProtocolError;
      error = "HTTP " + std::to_string(http);
      // Keep the reason phrase when the server sent one ("HTTP/1.1 404 Not Found").
      size_t sp = t->statusLine.find(' ');
      if (sp != std::string::npos) {
        size_t sp2 = t->statusLine.find(' ', sp + 1);
        if (sp2 != std::string::npos) error += LogText(std::string_view(t->statusLine).substr(sp2));
      }
    }
    if (result == R::Success) {
      error = t->sink.Commit();
      if (!error.empty())
        result = R::DataError;
      else if (r.TotalBytes() < 0)
        WebRequestAccess::SetTotal(r, static_cast<int64_t>(r.BytesReceived()));
      WebRequestAccess::SetMd5(r, t->sink.md5);
    } else {
      t->sink.Discard();
    }
    std::shared_ptr<WebRequest> keep = t->req;
    t.reset();
    WebRequestAccess::Finish(r, result, std::move(error), http, true);
  }

  CURLM* multi_ = nullptr;  // null when libcurl could not be loaded
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable idle_;  // without libcurl, what the thread waits on instead of curl_multi_poll
  bool stop_ = false;
  std::vector<std::shared_ptr<WebRequest>> incoming_;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;
  JarReader jars_;
};

}  // namespace

namespace web_transfer {

void Submit(std::shared_ptr<WebRequest> req) { WebTransferThread::Instance().Submit(std::move(req)); }

void Wake() { WebTransferThread::Instance().Wake(); }

}  // namespace web_transfer

}  // namespace engine
