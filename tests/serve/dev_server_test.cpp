#include "serve/dev_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>
#include <tuple>

#include "engine/core/log.h"
#include "engine/core/steady_clock.h"
#include "engine/io/web_request.h"
#include "support/cove_exec.h"
#include "support/test_dirs.h"
#include "support/tls_files.h"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// One raw request, path sent exactly as given (an HTTP client library would normalise it).
std::string RawStatusLine(int port, const std::string& method, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return "connect failed";
  }
  std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  (void)!::write(fd, req.data(), req.size());
  std::string reply;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) reply.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return reply.substr(0, reply.find("\r\n"));
}

// A client socket held by the test, optionally from another loopback address (the server
// counts connections per client address).
class RawConnection {
 public:
  explicit RawConnection(int port, const char* from = "127.0.0.1") : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in src{};
    src.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &src.sin_addr);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    timeval tv{10, 0};  // a test never hangs on a silent server
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // True once the server has sent something (or closed) within `ms` of real time.
  bool Answered(int ms) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }
  // Everything until the server closes (or the receive timeout).
  std::string ReadAll() {
    std::string reply;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd_, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(n));
    return reply;
  }
  // One response of a kept-alive connection: its head and a body of Content-Length bytes.
  std::string ReadResponse() {
    std::string reply;
    char c;
    while (reply.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1) reply.push_back(c);
    std::smatch m;
    if (std::regex_search(reply, m, std::regex("Content-Length: (\\d+)"))) {
      size_t want = std::stoul(m[1].str());
      for (size_t i = 0; i < want && ::recv(fd_, &c, 1, 0) == 1; ++i) reply.push_back(c);
    }
    return reply;
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string Get(const std::string& path, const std::string& extra = "", const std::string& method = "GET",
                const char* connection = "close") {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "Connection: " + connection + "\r\n\r\n";
}

std::string Fetch(const std::string& url, long* code = nullptr) {
  auto req = engine::WebRequest::Get(url);
  req->SetDelivery(engine::WebRequest::Delivery::TransferThread);
  req->Send();
  req->WaitFinished(std::chrono::seconds(20));
  if (code) *code = req->ResponseCode();
  return req->Text();
}

class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "server/version.txt", "1001|1000");
    WriteFile(dir / "server/1000/files.txt", "lua/lua.assetbundle|m|3|lua/lua.assetbundle\n");
    WriteFile(dir / "server/1000/lua/lua.assetbundle", "abc");
    WriteFile(dir / "secret.txt", "outside the tree");
    std::filesystem::create_symlink(dir / "secret.txt", dir / "server/link.txt");
    ::mkfifo((dir / "server/pipe").c_str(), 0600);  // opening it for reading would wait for a writer
  }
  TempDir dir;
};

TEST_F(DevServerTest, ServesFilesOnlyAndNeverOutsideTheTree) {
  engine::LogCapture log;
  serve::DevServer server({.root = dir / "server"});
  int port = server.Start();
  ASSERT_GT(port, 0);
  EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(port) + "/");

  long code = 0;
  EXPECT_EQ(Fetch(server.BaseUrl() + "version.txt?v=20240705030709", &code), "1001|1000");
  EXPECT_EQ(code, 200);
  EXPECT_EQ(Fetch(server.BaseUrl() + "1000/lua/lua.assetbundle"), "abc");
  EXPECT_EQ(Fetch(server.BaseUrl() + "1000/./lua//lua.assetbundle"), "abc");

  struct Case {
    std::string method, path, status;
  };
  for (const Case& c : std::vector<Case>{
           {"GET", "/1000/lua/../files.txt", "HTTP/1.1 200 OK"},
           {"HEAD", "/version.txt", "HTTP/1.1 200 OK"},
           {"GET", "/missing.txt", "HTTP/1.1 404 Not Found"},
           {"GET", "/1000", "HTTP/1.1 404 Not Found"},
           {"GET", "/", "HTTP/1.1 404 Not Found"},
           {"GET", "/../secret.txt", "HTTP/1.1 403 Forbidden"},
           {"GET", "/1000/../../secret.txt", "HTTP/1.1 403 Forbidden"},
           {"GET", "/%2e%2e/secret.txt", "HTTP/1.1 403 Forbidden"},
           {"GET", "/..%5csecret.txt", "HTTP/1.1 403 Forbidden"},
           {"GET", "/link.txt", "HTTP/1.1 403 Forbidden"},
           {"GET", "/pipe", "HTTP/1.1 404 Not Found"},
       }) {
    EXPECT_EQ(RawStatusLine(port, c.method, c.path), c.status) << c.method << " " << c.path;
  }
  server.Stop();
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "GET /version.txt 200 9")) << "access log: method, path, status, bytes";
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "GET /missing.txt 404 10"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "HEAD /version.txt 200 0"));
  EXPECT_GE(server.RequestCount(), 13u);

  EXPECT_THROW(serve::DevServer({.root = dir / "nope"}).Start(), std::runtime_error);
}

// A second server on a port that is served fails with the system's reason, instead of
// sharing the port and answering half of the first one's requests.
TEST_F(DevServerTest, APortInUseIsRefusedWithItsCause) {
  serve::DevServer first({.root = dir / "server", .accessLog = false});
  const int port = first.Start();
  serve::DevServer second({.root = dir / "server", .port = port, .accessLog = false});
  try {
    second.Start();
    ADD_FAILURE() << "a second server started on port " << port;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use");
  }
  EXPECT_EQ(Fetch(first.BaseUrl() + "version.txt"), "1001|1000");
}

TEST_F(DevServerTest, AnswersHeadAndByteRanges) {
  WriteFile(dir / "server/digits.txt", "0123456789");
  serve::DevServer server({.root = dir / "server", .accessLog = false});
  int port = server.Start();
  struct Case {
    std::string method, range, status, contentRange, body;
  };
  for (const Case& c : std::vector<Case>{
           {"GET", "", "200 OK", "", "0123456789"},
           {"HEAD", "", "200 OK", "", ""},
           {"GET", "bytes=2-4", "206 Partial Content", "bytes 2-4/10", "234"},
           {"GET", "bytes=7-", "206 Partial Content", "bytes 7-9/10", "789"},
           {"GET", "bytes=-3", "206 Partial Content", "bytes 7-9/10", "789"},
           {"GET", "bytes=8-100", "206 Partial Content", "bytes 8-9/10", "89"},
           {"GET", "bytes=-100", "206 Partial Content", "bytes 0-9/10", "0123456789"},
           {"HEAD", "bytes=2-4", "206 Partial Content", "bytes 2-4/10", ""},
           {"GET", "bytes=10-", "416 Range Not Satisfiable", "bytes */10", "range not satisfiable\n"},
           {"GET", "bytes=100000-", "416 Range Not Satisfiable", "bytes */10", "range not satisfiable\n"},
           {"HEAD", "bytes=100000-200000", "416 Range Not Satisfiable", "bytes */10", ""},
           {"GET", "bytes=0-1,4-5", "200 OK", "", "0123456789"},
       }) {
    RawConnection conn(port);
    ASSERT_TRUE(conn.connected());
    conn.Send(Get("/digits.txt", c.range.empty() ? "" : "Range: " + c.range + "\r\n", c.method));
    std::string reply = conn.ReadAll();
    SCOPED_TRACE(c.method + " " + c.range + "\n" + reply);
    EXPECT_EQ(reply.substr(0, reply.find("\r\n")), "HTTP/1.1 " + c.status);
    size_t head = reply.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(reply.substr(head + 4), c.body);
    std::smatch m;
    std::string headers = reply.substr(0, head + 2);
    EXPECT_EQ(std::regex_search(headers, m, std::regex("Content-Range: ([^\r]*)\r")) ? m[1].str() : "", c.contentRange);
    if (c.method == "HEAD" && c.status[0] == '2') {
      ASSERT_TRUE(std::regex_search(headers, m, std::regex("Content-Length: (\\d+)")));
      EXPECT_EQ(m[1].str(), c.range.empty() ? "10" : "3");
    }
  }
}

// Idle connections, trickling request heads and one greedy client must not keep others waiting.
TEST_F(DevServerTest, StaysAnswerableUnderHeldAndTricklingConnections) {
  serve::ConnectionLimits limits;
  limits.idleSeconds = 60;  // idle connections stay held for the whole test
  limits.requestSeconds = 1;
  engine::ManualClock clock;
  limits.clock = &clock;
  serve::DevServer server({.root = dir / "server", .accessLog = false, .limits = limits});
  int port = server.Start();
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 200; ++i) {
    held.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(held.back()->connected()) << i;
  }
  std::vector<std::unique_ptr<RawConnection>> trickling;
  for (int i = 0; i < 20; ++i) {
    trickling.push_back(std::make_unique<RawConnection>(port));
    trickling.back()->Send("GET /version.txt HTTP/1.1\r\n");
  }
  // With 200 connections held the answer comes at once; the bound only keeps a broken server
  // from passing (the old one made a new client wait for tens of seconds).
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(3);
  client.set_read_timeout(3);
  auto res = client.Get("/version.txt");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "1001|1000");

  // A request head that has not arrived whole within its deadline ends the connection: the
  // server's clock passes the deadline while more of the head is still to come. (Moved again
  // until the answer comes: the worker may set the deadline only after the first move.)
  ASSERT_TRUE(trickling[0]->Send("X-Slow: 1\r\n"));
  for (int i = 0; i < 100 && !trickling[0]->Answered(100); ++i) clock.Advance(std::chrono::seconds(2));
  std::string cut = trickling[0]->ReadAll();
  EXPECT_EQ(cut.substr(0, 12), "HTTP/1.1 400") << cut;
}

TEST_F(DevServerTest, CapsTheConnectionsOfOneClient) {
  serve::ConnectionLimits limits;
  limits.maxConnectionsPerClient = 3;
  limits.idleSeconds = 60;
  engine::LogCapture log;
  serve::DevServer server({.root = dir / "server", .accessLog = false, .limits = limits});
  int port = server.Start();
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 3; ++i) {  // answered once, so the server counts them before the next
    held.push_back(std::make_unique<RawConnection>(port));
    held.back()->Send(Get("/version.txt", "", "GET", "keep-alive"));
    EXPECT_EQ(held.back()->ReadResponse().substr(0, 15), "HTTP/1.1 200 OK") << i;
  }
  RawConnection greedy(port);
  greedy.Send(Get("/version.txt"));
  EXPECT_EQ(greedy.ReadAll().substr(0, 12), "HTTP/1.1 503");
  EXPECT_TRUE(log.Contains("refused a connection from 127.0.0.1"));

  RawConnection other(port, "127.0.0.2");
  ASSERT_TRUE(other.connected());
  other.Send(Get("/version.txt"));
  EXPECT_EQ(other.ReadAll().substr(0, 15), "HTTP/1.1 200 OK");

  held.pop_back();  // a closed connection frees its place
  for (int attempt = 0;; ++attempt) {
    RawConnection again(port);
    again.Send(Get("/version.txt"));
    std::string reply = again.ReadAll();
    if (reply.substr(0, 15) == "HTTP/1.1 200 OK") break;
    ASSERT_LT(attempt, 100) << reply;  // the server notices the close within its poll slice
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(DevServerTest, CoveServePrintsItsAddressAndStopsOnCtrlC) {
  const std::string root = dir / "server";
  testing_support::CoveProcess serve(dir, "serve '" + root + "' --port 0", "", "serve_");
  ASSERT_TRUE(serve.WaitForOutput("/\n")) << serve.All();
  std::smatch m;
  const std::string out = serve.Out();
  ASSERT_TRUE(std::regex_search(out, m, std::regex("^serving (.*) on http://127\\.0\\.0\\.1:(\\d+)/\n"))) << out;
  EXPECT_EQ(m[1].str(), root);
  EXPECT_EQ(Fetch("http://127.0.0.1:" + m[2].str() + "/1000/files.txt"),
            "lua/lua.assetbundle|m|3|lua/lua.assetbundle\n");
  serve.Signal(SIGINT);
  EXPECT_EQ(serve.Wait(), 0) << serve.All();
}

// Over TLS the server answers clients that trust its CA; a client that does not, one that
// speaks plain HTTP to it, or one that stalls in the handshake gets nothing, and the server
// goes on serving. Files it cannot use fail the start with the file named.
TEST_F(DevServerTest, ServesHttpsToClientsThatTrustItsCertificate) {
  const testing_support::TlsFiles tls = testing_support::MakeTlsFiles(dir);
  ASSERT_TRUE(tls.ok) << "openssl could not make the test certificates";
  engine::LogCapture log;
  serve::DevServer server(
      {.root = dir / "server", .limits = {.requestSeconds = 1}, .tlsCert = tls.cert, .tlsKey = tls.key});
  const int port = server.Start();
  const std::string base = server.BaseUrl();
  EXPECT_EQ(base, "https://127.0.0.1:" + std::to_string(port) + "/");

  auto fetch = [&](const std::string& url) {
    auto req = engine::WebRequest::Get(url);
    req->SetDelivery(engine::WebRequest::Delivery::TransferThread);
    req->Send();
    EXPECT_TRUE(req->WaitFinished(std::chrono::seconds(20)));
    return req;
  };
  auto untrusted = fetch(base + "version.txt");
  EXPECT_TRUE(untrusted->IsError());
  EXPECT_NE(untrusted->Error().find("the server's certificate is not trusted"), std::string::npos)
      << untrusted->Error();
  RawConnection stalled(port);  // connects and never says hello
  EXPECT_EQ(RawStatusLine(port, "GET", "/version.txt").rfind("HTTP/", 0), std::string::npos)
      << "plain HTTP to a TLS port is no request";

  engine::WebRequest::SetCaFile(tls.ca);
  auto trusted = fetch(base + "version.txt");
  auto byName = fetch("https://localhost:" + std::to_string(port) + "/1000/lua/lua.assetbundle");
  engine::WebRequest::SetCaFile({});
  EXPECT_EQ(trusted->Text(), "1001|1000") << trusted->Error();
  EXPECT_EQ(byName->Text(), "abc") << byName->Error();
  server.Stop();
  EXPECT_TRUE(log.Contains("serve: TLS handshake with 127.0.0.1 failed: "));

  for (const auto& [cert, key, says] : std::vector<std::tuple<fs::path, fs::path, std::string>>{
           {dir.path() / "none.pem", tls.key, "cannot use the TLS certificate"},
           {tls.cert, tls.cert, "cannot use the TLS key"},
           {tls.ca, tls.key, "cannot use the TLS key"},  // another certificate's key
       }) {
    serve::DevServer bad({.root = dir / "server", .tlsCert = cert, .tlsKey = key});
    try {
      bad.Start();
      ADD_FAILURE() << "started with " << cert << " and " << key;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
