#include "engine/io/web_request.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/build_info.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/io/archive.h"
#include "engine/io/md5.h"
#include "engine/io/md5_records.h"
#include "engine/io/path_text.h"

namespace engine {

namespace {

constexpr long kBufferSize = 256 * 1024;
constexpr size_t kJarChunk = 256 * 1024;
constexpr curl_off_t kMaxReserve = 64 << 20;  // what a body may reserve on its announced length
constexpr size_t kMaxErrorPage = 64 << 10;    // what is kept of an error page
std::atomic<uint64_t> g_tempCounter{0};

std::string PercentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int h = hex(s[i + 1]);
      int l = hex(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// jar:file://<zip>!/<entry> -> zip path and entry name.
bool ParseJarUrl(std::string_view url, std::string& zipPath, std::string& entry) {
  if (!StartsWith(url, "jar:file://")) return false;
  std::string_view rest = url.substr(11);
  size_t bang = rest.find("!/");
  if (bang == std::string_view::npos) return false;
  std::string_view file = rest.substr(0, bang);
  if (StartsWith(file, "localhost/")) file.remove_prefix(9);
  zipPath = PercentDecode(file);
  entry = PercentDecode(rest.substr(bang + 2));
  return !zipPath.empty() && !entry.empty();
}

}  // namespace

// Private access for the transfer thread (keeps the public header free of curl).
struct WebRequestAccess {
  static std::string& Body(WebRequest& r) { return r.body_; }
  static void SetTotal(WebRequest& r, int64_t t) { r.total_.store(t, std::memory_order_relaxed); }
  static void AddReceived(WebRequest& r, uint64_t n) { r.received_.fetch_add(n, std::memory_order_relaxed); }
  static bool AbortRequested(const WebRequest& r) { return r.abort_.load(std::memory_order_relaxed); }
  static bool HashBody(const WebRequest& r) { return r.hashBody_ && r.ToFile(); }
  static void SetMd5(WebRequest& r, std::string md5) { r.md5_ = std::move(md5); }
  static void SetTimedOut(WebRequest& r) { r.timedOut_ = true; }
  static const std::string& ExpectedMd5(const WebRequest& r) { return r.expectedMd5_; }
  static double Timeout(const WebRequest& r) { return r.timeout_; }
  static double ConnectTimeout(const WebRequest& r) { return r.connectTimeout_; }
  static double StallTimeout(const WebRequest& r) { return r.stallTimeout_; }
  static uint64_t MaxMemoryBody(const WebRequest& r) { return r.maxMemoryBody_; }
  static SteadyClock& Clock(const WebRequest& r) { return *r.clock_; }
  static void ReportProgress(WebRequest& r);
  static void Finish(WebRequest& r, WebRequest::Result result, std::string error, long code, bool deliver);
};

namespace {

// Hashes download bodies beside the transfer thread: chunks are handed over as they are
// written, so the digest is ready moments after the last byte and a large update costs the
// slower of receiving and hashing, not their sum. One thread for every transfer; the
// backlog is bounded, so a hasher that falls behind slows the transfer rather than growing
// memory.
class BodyHasher {
 public:
  struct Job {
    Md5Stream md5;
    size_t pending = 0;  // chunks handed over and not hashed yet (under the hasher's lock)
    bool failed = false;
  };

  static BodyHasher& Instance() {
    static BodyHasher hasher;
    return hasher;
  }

  void Add(const std::shared_ptr<Job>& job, const char* data, size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return backlog_ < kMaxBacklog; });
    // Buffers go round: a fresh allocation per chunk costs the kernel fresh pages each time.
    std::string bytes;
    if (!spare_.empty()) {
      bytes = std::move(spare_.back());
      spare_.pop_back();
    }
    bytes.assign(data, n);
    queue_.emplace_back(job, std::move(bytes));
    backlog_ += n;
    job->pending += 1;
    lock.unlock();
    changed_.notify_all();
  }

  // Waits until the job's chunks are hashed.
  void Wait(const std::shared_ptr<Job>& job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return job->pending == 0; });
  }

  // Waits for the job's chunks; its digest, or "" when hashing failed. Once per job.
  std::string Finish(const std::shared_ptr<Job>& job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return job->pending == 0; });
    if (job->failed) return {};
    try {
      return job->md5.Finish();
    } catch (const std::exception&) {
      return {};
    }
  }

 private:
  static constexpr size_t kMaxBacklog = 16 << 20;
  static constexpr size_t kSpareBuffers = 16;

  BodyHasher() {
    thread_ = std::thread([this] { Run(); });
  }
  ~BodyHasher() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing is left that a Finish waits for
      auto [job, bytes] = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      bool ok = true;
      try {
        job->md5.Update(bytes.data(), bytes.size());
      } catch (const std::exception&) {
        ok = false;
      }
      lock.lock();
      if (!ok) job->failed = true;
      job->pending -= 1;
      backlog_ -= bytes.size();
      if (spare_.size() < kSpareBuffers) spare_.push_back(std::move(bytes));
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::shared_ptr<Job>, std::string>> queue_;
  std::vector<std::string> spare_;  // hashed chunks' buffers, kept for the next ones
  size_t backlog_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

// Where the body goes: memory, or a temporary file beside the target.
struct Sink {
  WebRequest* req = nullptr;
  std::string tempPath;
  int fd = -1;
  std::string writeError;
  std::shared_ptr<BodyHasher::Job> hash;  // set when the body is hashed while received
  std::string md5;                        // its digest once committed

  bool Open() {
    if (fd >= 0) return true;
    tempPath = req->FilePath().string() + ".part-" + std::to_string(getpid()) + "-" +
               std::to_string(g_tempCounter.fetch_add(1));
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      writeError = "cannot write " + req->FilePath().string() + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  bool Write(const char* data, size_t n, std::string& memory) {
    if (!req->ToFile()) {
      memory.append(data, n);
      return true;
    }
    if (!Open()) return false;
    while (n > 0) {
      ssize_t w = ::write(fd, data, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        writeError = "cannot write " + req->FilePath().string() + ": " + std::strerror(errno);
        return false;
      }
      if (hash) BodyHasher::Instance().Add(hash, data, static_cast<size_t>(w));
      data += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  // Moves the temporary file into place. Returns an error text or "".
  std::string Commit() {
    if (!req->ToFile()) return {};
    if (!Open()) return writeError;
    if (::close(fd) != 0) {
      fd = -1;
      Discard();
      return "cannot write " + req->FilePath().string() + ": " + std::strerror(errno);
    }
    fd = -1;
    const bool hashed = hash != nullptr;
    std::string digest = hashed ? BodyHasher::Instance().Finish(hash) : std::string();
    hash.reset();  // finished: a digest is taken once
    if (hashed && !WebRequestAccess::ExpectedMd5(*req).empty() && digest != WebRequestAccess::ExpectedMd5(*req)) {
      Discard();
      return "MD5 of the body is " + digest + ", expected " + WebRequestAccess::ExpectedMd5(*req);
    }
    std::error_code ec;
    std::filesystem::rename(tempPath, req->FilePath(), ec);
    if (ec) {
      Discard();
      return "cannot write " + req->FilePath().string() + ": " + ec.message();
    }
    tempPath.clear();
    if (hashed) {
      Md5Records::Remember(req->FilePath().string(), digest);
      md5 = std::move(digest);
    } else {
      Md5Records::Forget(req->FilePath().string());
    }
    return {};
  }
  void Discard() {
    if (hash) BodyHasher::Instance().Wait(hash);  // queued chunks still point at this job
    hash.reset();
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    tempPath.clear();
  }
  ~Sink() { Discard(); }
};

}  // namespace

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
  markFinished();
  MainThread::Post([self = r.shared_from_this()] {
    self->done_.store(true, std::memory_order_release);
    auto fn = std::move(self->onComplete_);
    self->onProgress_ = nullptr;
    if (fn) fn(*self);
  });
}

// The one transfer thread: a curl multi handle (shared connection and DNS caches) plus
// jar: reads, which it serves from archives it keeps open.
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
    curl_multi_wakeup(multi_);
  }
  void Wake() { curl_multi_wakeup(multi_); }

 private:
  struct Transfer {
    std::shared_ptr<WebRequest> req;
    CURL* easy = nullptr;
    Sink sink;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    bool sizeKnown = false;
    bool httpError = false;
    uint64_t memoryLimit = UINT64_MAX;     // the most body bytes kept in memory
    SteadyClock::Duration lastActivity{};  // on the request's clock
    bool stalled = false;
    void Touch() { lastActivity = WebRequestAccess::Clock(*req).Now(); }
  };
  struct OpenArchive {
    std::unique_ptr<ArchiveReader> reader;
    struct timespec mtime {};
    off_t size = 0;
  };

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
    curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
    for (auto& [easy, t] : active_) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      t->sink.Discard();
      WebRequestAccess::Finish(*t->req, WebRequest::Result::Aborted, "engine shut down", 0, false);
    }
    active_.clear();
    for (CURL* e : idle_) curl_easy_cleanup(e);
    archives_.clear();
    curl_multi_cleanup(multi_);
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

      // Aborts and stalls. curl's own low-speed check averages over a window of seconds,
      // so "nothing arrived for N seconds" is measured here instead.
      std::vector<std::pair<CURL*, CURLcode>> ended;
      for (auto& [easy, t] : active_) {
        if (WebRequestAccess::AbortRequested(*t->req)) {
          ended.emplace_back(easy, CURLE_ABORTED_BY_CALLBACK);
        } else if (double stall = WebRequestAccess::StallTimeout(*t->req);
                   stall > 0 &&
                   WebRequestAccess::Clock(*t->req).Now() - t->lastActivity > std::chrono::duration<double>(stall)) {
          t->stalled = true;
          ended.emplace_back(easy, CURLE_OPERATION_TIMEDOUT);
        }
      }
      for (auto& [easy, code] : ended) Complete(easy, code);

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
    t->Touch();
    std::string_view line(data, size * n);
    if (StartsWith(line, "HTTP/")) {
      // A new response (after a redirect or a 100 Continue) starts over.
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      t->statusLine = std::string(line);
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
    t->Touch();
    WebRequest& r = *t->req;
    if (!t->sizeKnown) {
      t->sizeKnown = true;
      long code = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
      t->httpError = code >= 400;
      curl_off_t len = -1;
      if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK && len >= 0) {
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
    std::string zipPath, entry;
    if (HasZeroByte(req->Url())) {
      WebRequestAccess::Finish(*req, WebRequest::Result::ConnectionError,
                               ZeroBytePathMessage("web request", req->Url()), 0, true);
      return;
    }
    if (StartsWith(req->Url(), "jar:")) {
      if (!ParseJarUrl(req->Url(), zipPath, entry)) {
        WebRequestAccess::Finish(*req, WebRequest::Result::ConnectionError,
                                 "malformed jar URL (expected jar:file://<zip>!/<entry>): " + req->Url(), 0, true);
        return;
      }
      ReadJar(*req, zipPath, entry);
      return;
    }
    CURL* easy = nullptr;
    if (!idle_.empty()) {
      easy = idle_.back();
      idle_.pop_back();
      curl_easy_reset(easy);
    } else {
      easy = curl_easy_init();
    }
    auto t = std::make_unique<Transfer>();
    t->req = std::move(req);
    t->easy = easy;
    t->sink.req = t->req.get();
    // Only what a server sends is bounded: a local file read into memory is as large as it is.
    if (!StartsWith(t->req->Url(), "file:")) t->memoryLimit = WebRequestAccess::MaxMemoryBody(*t->req);
    if (WebRequestAccess::HashBody(*t->req)) t->sink.hash = std::make_shared<BodyHasher::Job>();
    t->Touch();
    WebRequest& r = *t->req;

    curl_easy_setopt(easy, CURLOPT_URL, r.Url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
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
    if (WebRequestAccess::Timeout(r) > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms(WebRequestAccess::Timeout(r)));
    CURLMcode mc = curl_multi_add_handle(multi_, easy);
    if (mc != CURLM_OK) {
      WebRequestAccess::Finish(r, WebRequest::Result::ConnectionError,
                               std::string("cannot start transfer: ") + curl_multi_strerror(mc), 0, true);
      idle_.push_back(easy);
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
    idle_.push_back(easy);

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
    } else if (code != CURLE_OK) {
      if (code == CURLE_OPERATION_TIMEDOUT) WebRequestAccess::SetTimedOut(r);
      if (!t->sink.writeError.empty()) {
        result = R::DataError;
        error = t->sink.writeError;
      } else {
        result = code == CURLE_FILE_COULDNT_READ_FILE ? R::DataError : R::ConnectionError;
        error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
      }
    } else if (http >= 400) {
      result = R::ProtocolError;
      error = "HTTP " + std::to_string(http);
      // Keep the reason phrase when the server sent one ("HTTP/1.1 404 Not Found").
      size_t sp = t->statusLine.find(' ');
      if (sp != std::string::npos) {
        size_t sp2 = t->statusLine.find(' ', sp + 1);
        if (sp2 != std::string::npos) error += t->statusLine.substr(sp2);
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

  // Open packages are kept (reading an entry of an open archive costs about a plain file
  // read); a package replaced on disk is reopened.
  const ArchiveReader* Archive(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      error = "cannot open package " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    auto it = archives_.find(path);
    if (it != archives_.end()) {
      if (it->second.size == st.st_size && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
          it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return it->second.reader.get();
      archives_.erase(it);
    }
    std::string why;
    std::unique_ptr<ArchiveReader> reader = ArchiveReader::OpenFile(path, &why);
    if (!reader) {
      error = "cannot open package " + path + ": " + why;
      return nullptr;
    }
    if (archives_.size() >= 8) archives_.erase(archives_.begin());
    const ArchiveReader* raw = reader.get();
    archives_[path] = OpenArchive{std::move(reader), st.st_mtim, st.st_size};
    return raw;
  }

  void ReadJar(WebRequest& r, const std::string& zipPath, const std::string& entry) {
    using R = WebRequest::Result;
    std::string error;
    const ArchiveReader* archive = Archive(zipPath, error);
    if (!archive) {
      WebRequestAccess::Finish(r, R::DataError, error, 0, true);
      return;
    }
    if (!archive->Contains(entry)) {
      WebRequestAccess::Finish(r, R::DataError, "no entry " + entry + " in " + zipPath, 0, true);
      return;
    }
    std::string bytes;
    if (!archive->Read(entry, bytes, &error)) {
      WebRequestAccess::Finish(r, R::DataError, "cannot read " + entry + " in " + zipPath + ": " + error, 0, true);
      return;
    }
    WebRequestAccess::SetTotal(r, static_cast<int64_t>(bytes.size()));
    R result = R::Success;
    if (!r.ToFile()) {
      WebRequestAccess::Body(r) = std::move(bytes);
      WebRequestAccess::AddReceived(r, r.Text().size());
      WebRequestAccess::ReportProgress(r);
    } else {
      Sink sink;
      sink.req = &r;
      if (WebRequestAccess::HashBody(r)) sink.hash = std::make_shared<BodyHasher::Job>();
      std::string unused;
      for (size_t at = 0; at < bytes.size() && result == R::Success; at += kJarChunk) {
        if (WebRequestAccess::AbortRequested(r)) {
          result = R::Aborted;
          error = "aborted";
          break;
        }
        size_t n = std::min(kJarChunk, bytes.size() - at);
        if (!sink.Write(bytes.data() + at, n, unused)) {
          result = R::DataError;
          error = sink.writeError;
          break;
        }
        WebRequestAccess::AddReceived(r, n);
        WebRequestAccess::ReportProgress(r);
      }
      if (result == R::Success) {
        error = sink.Commit();
        if (!error.empty()) result = R::DataError;
        WebRequestAccess::SetMd5(r, sink.md5);
      } else {
        sink.Discard();
      }
    }
    WebRequestAccess::Finish(r, result, std::move(error), 0, true);
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  bool stop_ = false;
  std::vector<std::shared_ptr<WebRequest>> incoming_;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;
  std::vector<CURL*> idle_;
  std::map<std::string, OpenArchive> archives_;
};

bool WaitForWebRequest::await_ready() const noexcept { return !request || request->IsDone(); }

void WaitForWebRequest::await_suspend(Routine::Handle h) {
  detail::SetWait(h, WaitKind::Condition, 0, [r = request] { return r->IsDone(); });
}

WebRequest::WebRequest(std::string url, std::filesystem::path filePath)
    : url_(std::move(url)), filePath_(std::move(filePath)) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), {}));
}

std::shared_ptr<WebRequest> WebRequest::Download(std::string url, std::filesystem::path filePath) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), std::move(filePath)));
}

WaitForWebRequest WebRequest::Send() {
  if (!sent_) {
    sent_ = true;
    WebTransferThread::Instance().Submit(shared_from_this());
  }
  return WaitForWebRequest{shared_from_this()};
}

void WebRequest::Abort() {
  if (abort_.exchange(true) || !sent_) return;
  WebTransferThread::Instance().Wake();
}

bool WebRequest::WaitFinished(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(finishMutex_);
  return finishCv_.wait_for(lock, timeout, [this] { return finished_; });
}

float WebRequest::Progress() const {
  if (IsDone()) return 1.0f;
  int64_t total = TotalBytes();
  if (total <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(BytesReceived()) / static_cast<double>(total));
}

std::string FileUrl(const std::filesystem::path& path) {
  return "file://" + EscapeUrlPath(std::filesystem::absolute(path).generic_string());
}

std::string EscapeUrlPath(std::string_view path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

namespace {
// The PID of "NAME.part-PID-N", or -1 when `name` is not such a temporary.
long TemporaryOwner(std::string_view name) {
  size_t at = name.rfind(".part-");
  if (at == std::string_view::npos || at == 0) return -1;
  std::string_view rest = name.substr(at + 6);
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9) return -1;
  auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return -1;
  return std::stol(std::string(rest.substr(0, dash)));
}
}  // namespace

size_t RemoveStaleDownloadTemporaries(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const long self = static_cast<long>(getpid());
  size_t removed = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    long owner = TemporaryOwner(it->path().filename().string());
    if (owner < 0 || owner == self) continue;
    if (fs::remove(it->path(), fileEc)) ++removed;
  }
  return removed;
}

}  // namespace engine
