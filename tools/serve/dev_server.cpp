/*
 * Serves the regular files below one root folder over HTTP or TLS. A request's path is first
 * checked as text, then resolved through symbolic links and compared with the canonical root; the
 * file is opened once, and that descriptor gives both the size for the headers and the bytes of
 * the body. Start must fix the root, the socket options and the handlers before its background
 * thread begins to accept, because the worker threads read them without a lock. The logger counts
 * requests from those workers, so the counter is atomic.
 */
#include "serve/dev_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace serve {

namespace {

// Upper bound of one read, and so of the buffer each response holds: a large file is sent piece by
// piece.
constexpr size_t kChunk = 1 << 20;

// The request path below the root, normalised, or "" when it is not a file path inside it.
std::string RelativeRequestPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  std::string rel = path.substr(1);
  // Done before the check, so that "..\x" is judged as "../x".
  for (char& c : rel)
    if (c == '\\') c = '/';
  if (!engine::CheckRelativePath(rel).empty()) return {};
  // Works on the text alone and follows no links; Serve deals with those.
  std::string norm = std::filesystem::path(rel).lexically_normal().generic_string();
  while (!norm.empty() && norm.back() == '/') norm.pop_back();
  return norm;
}

const char* ContentType(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  if (ext == ".txt" || ext == ".lua") return "text/plain; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  return "application/octet-stream";
}

// Compares whole components, so the root /srv/out does not take in /srv/output as a string prefix
// would. Both paths must already be canonical.
bool Inside(const std::filesystem::path& root, const std::filesystem::path& p) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

// A single range of a "bytes=" Range header against a file of `size` bytes.
struct ByteRange {
  // `first` and `length` mean something only for Part.
  enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
  uint64_t first = 0, length = 0;
};

bool ParseNumber(const std::string& s, uint64_t& out) {
  // Nineteen digits are at most 9999999999999999999, which fits 64 bits, so stoull cannot throw; a
  // longer number counts as malformed.
  if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoull(s);
  return true;
}

// Anything but one well-formed byte range is answered with the whole file (a server may
// ignore Range); a range starting at or past the end cannot be satisfied.
ByteRange ParseRange(const std::string& header, uint64_t size) {
  ByteRange r;
  const std::string prefix = "bytes=";
  if (header.rfind(prefix, 0) != 0) return r;
  std::string spec = header.substr(prefix.size());
  spec.erase(std::remove(spec.begin(), spec.end(), ' '), spec.end());
  size_t dash = spec.find('-');
  if (dash == std::string::npos || spec.find(',') != std::string::npos) return r;
  const std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
  uint64_t first = 0, last = 0;
  if (a.empty()) {  // "-N": the last N bytes
    if (!ParseNumber(b, last)) return r;
    // An empty file has no last byte to name, so a Part of length 0 is never returned.
    if (last == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable};
    // With 2000 bytes, "-500" gives first 1500 and length 500; "-5000" is cut to the size and
    // gives all 2000.
    first = size - std::min(last, size);
    return {ByteRange::Kind::Part, first, size - first};
  }
  // A reversed range such as "5-2" is malformed rather than unsatisfiable, and so gets the whole
  // file.
  if (!ParseNumber(a, first) || (!b.empty() && (!ParseNumber(b, last) || last < first))) return r;
  if (first >= size) return {ByteRange::Kind::Unsatisfiable};
  // With 1000 bytes, "900-" and "900-2000" both end at 999, which makes the length 100.
  last = b.empty() ? size - 1 : std::min(last, size - 1);
  return {ByteRange::Kind::Part, first, last - first + 1};
}

// Only SO_REUSEADDR (a restart may bind a port still in TIME_WAIT): the library's default adds
// SO_REUSEPORT, under which a second server binds a port that is being served and the kernel
// splits the connections between the two, so "port in use" would never be reported.
void ExclusivePortOptions(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why binding host:port failed, found by trying it once more on a socket of our own (the
// library only says that it failed).
std::string BindFailureCause(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) return ::gai_strerror(rc);
  std::string cause = "unknown error";
  for (addrinfo* a = found; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      cause = std::strerror(errno);
      continue;
    }
    ExclusivePortOptions(fd);
    // Listening can report a port in use as well, so both calls are tried. The error text is taken
    // before close, which may change errno.
    const bool bound = ::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1) == 0;
    if (!bound) cause = std::strerror(errno);
    ::close(fd);
    if (bound) {
      cause = "the address was taken meanwhile";
      break;
    }
  }
  ::freeaddrinfo(found);
  return cause;
}

// Owns the descriptor of one response, with a read buffer reused from chunk to chunk.
struct Fd {
  int fd;
  std::vector<char> buffer;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

struct DevServer::Impl {
  explicit Impl(DevServerOptions o) : options(std::move(o)), server(options.limits) {}
  DevServerOptions options;
  std::filesystem::path root;  // canonical
  GuardedHttpServer server;
  std::thread thread;
  int port = 0;
  std::atomic<uint64_t> requests{0};

  void Serve(const httplib::Request& req, httplib::Response& res) {
    auto refuse = [&](int status, const char* text) {
      res.status = status;
      res.set_content(text, "text/plain");
    };
    std::string rel = RelativeRequestPath(req.path);
    if (rel.empty()) return refuse(req.path == "/" ? 404 : 403, req.path == "/" ? "not found\n" : "forbidden\n");
    std::error_code ec;
    // Links are resolved here, so one that leads out of the root ends up outside it and is
    // refused. A missing file passes this step and gets its 404 from the failed open.
    std::filesystem::path file = std::filesystem::weakly_canonical(root / rel, ec);
    if (ec || !Inside(root, file)) return refuse(403, "forbidden\n");
    // Non-blocking: opening a FIFO in the tree would wait for a writer, holding the worker
    // (and Stop) for good. Reads of a regular file are not affected.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    // Asks the open descriptor, not the path: type and size belong to the very file that is read,
    // even if the path is replaced meanwhile.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      return refuse(404, "not found\n");
    }
    auto handle = std::make_shared<Fd>(fd);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // The range is worked out here from the raw header; GuardedHttpServer clears the library's own
    // parsed ranges, so the body is not cut a second time.
    ByteRange range = req.has_header("Range") ? ParseRange(req.get_header_value("Range"), size) : ByteRange{};
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return refuse(416, "range not satisfiable\n");
    }
    uint64_t first = 0, length = size;
    res.status = 200;
    if (range.kind == ByteRange::Kind::Part) {
      first = range.first;
      length = range.length;
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) +
                                          "/" + std::to_string(size));
    }
    res.set_header("Accept-Ranges", "bytes");
    // The provider runs after Serve has returned, so it shares ownership of the handle, and the
    // file closes when the last copy goes. `offset` counts from the start of the body: for a range
    // from 900, offset 0 reads at 900.
    res.set_content_provider(static_cast<size_t>(length), ContentType(file),
                             [handle, first](size_t offset, size_t length, httplib::DataSink& sink) {
                               auto& buf = handle->buffer;
                               buf.resize(std::min(length, kChunk));
                               ssize_t n =
                                   ::pread(handle->fd, buf.data(), buf.size(), static_cast<off_t>(first + offset));
                               // Zero means the file became shorter than the length already
                               // announced; giving up ends the response. A short read is fine, as
                               // the library asks again from the new offset.
                               if (n <= 0) return false;
                               return sink.write(buf.data(), static_cast<size_t>(n));
                             });
  }
};

DevServer::DevServer(DevServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

DevServer::~DevServer() { Stop(); }

int DevServer::Start() {
  Impl& m = *impl_;
  // A second call while serving changes nothing.
  if (m.thread.joinable()) return m.port;
  std::error_code ec;
  if (!std::filesystem::is_directory(m.options.root, ec))
    throw std::runtime_error("cannot serve " + m.options.root.string() + ": not a directory");
  // Inside compares against resolved paths, so a root that is itself a link would otherwise match
  // none of its files.
  m.root = std::filesystem::canonical(m.options.root);
  // One of the two is enough to ask for TLS, so a half-filled pair fails in EnableTls instead of
  // being served as plain HTTP.
  if (!m.options.tlsCert.empty() || !m.options.tlsKey.empty())
    m.server.EnableTls(m.options.tlsCert.string(), m.options.tlsKey.string());

  m.server.set_socket_options(ExclusivePortOptions);
  m.server.set_keep_alive_max_count(1000000);
  m.server.set_tcp_nodelay(true);
  // The library sends HEAD requests through the GET handlers too.
  m.server.Get(".*", [&m](const httplib::Request& req, httplib::Response& res) { m.Serve(req, res); });
  m.server.set_logger([&m](const httplib::Request& req, const httplib::Response& res) {
    m.requests.fetch_add(1);
    if (!m.options.accessLog) return;
    size_t bytes = req.method == "HEAD" ? 0 : (res.content_length_ ? res.content_length_ : res.body.size());
    engine::Log::Infof("{} {} {} {}", req.method, req.path, res.status, bytes);
  });

  if (m.options.port == 0) {
    m.port = m.server.bind_to_any_port(m.options.host);
  } else {
    // Failure becomes -1, as bind_to_any_port reports it, so one check covers both ways.
    m.port = m.server.bind_to_port(m.options.host, m.options.port) ? m.options.port : -1;
  }
  if (m.port <= 0)
    throw std::runtime_error("cannot listen on " + m.options.host + ":" + std::to_string(m.options.port) + ": " +
                             BindFailureCause(m.options.host, m.options.port));
  m.server.WidenBacklog();
  // Start returns only once the accept loop runs: a stop() before that would have no effect, and
  // Stop would wait on a thread that keeps serving.
  m.thread = std::thread([&m] { m.server.listen_after_bind(); });
  while (!m.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return m.port;
}

void DevServer::Stop() {
  Impl& m = *impl_;
  // Makes Stop harmless before Start and when repeated, as the destructor calls it again.
  if (!m.thread.joinable()) return;
  m.server.stop();
  m.thread.join();
}

bool DevServer::IsRunning() const { return impl_->thread.joinable() && impl_->server.is_running(); }

int DevServer::Port() const { return impl_->port; }

std::string DevServer::BaseUrl() const {
  std::string host = impl_->options.host;
  // An IPv6 host needs brackets to set it apart from the port: "::1" becomes "[::1]".
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return (impl_->server.IsTls() ? "https://" : "http://") + host + ":" + std::to_string(impl_->port) + "/";
}

uint64_t DevServer::RequestCount() const { return impl_->requests.load(); }

void ServeUntilStopSignal(const DevServerOptions& options, const std::function<void(const DevServer&)>& serving) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // sigwait needs the signals blocked in its own thread as well; they stay blocked there after the
  // return.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  DevServer server(options);
  server.Start();
  serving(server);
  int sig = 0;
  sigwait(&stopSignals, &sig);
  server.Stop();
  // Read after Stop has joined the serving thread, so requests finished during the shutdown are
  // counted.
  engine::Log::Infof("cove serve: stopped after {} requests", server.RequestCount());
}

}  // namespace serve
