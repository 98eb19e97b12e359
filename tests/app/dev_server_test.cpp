/*
 * Tests the content server over real loopback sockets, first in-process and then as the built
 * program's `serve` command in a child process. The fixture lays out a small tree, a file beside
 * it and a symlink inside it that points to that file. Ordinary fetches go through the engine's
 * web client, while paths that must arrive unchanged are written to a socket by hand and judged by
 * the status line alone.
 */
#include "app/dev_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/web_request.h"
#include "support/test_dirs.h"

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
  // "Connection: close" asks the server to hang up after its reply; the read loop below runs until
  // that happens.
  std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  (void)!::write(fd, req.data(), req.size());
  std::string reply;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) reply.append(buf, static_cast<size_t>(n));
  ::close(fd);
  // A reply without "\r\n" makes find return npos, so the whole text is returned and shows up in
  // the failed comparison.
  return reply.substr(0, reply.find("\r\n"));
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
    // Gives a path without any ".." that still leads out of the tree, so checking the text of the
    // path is not enough to refuse it.
    std::filesystem::create_symlink(dir / "secret.txt", dir / "server/link.txt");
  }
  TempDir dir;
};

TEST_F(DevServerTest, ServesFilesOnlyAndNeverOutsideTheTree) {
  // Created before the server so that the lines of every request below are captured.
  engine::LogCapture log;
  app::DevServer server({.root = dir / "server"});
  int port = server.Start();
  ASSERT_GT(port, 0);
  EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(port) + "/");

  long code = 0;
  EXPECT_EQ(Fetch(server.BaseUrl() + "version.txt?v=20240705030709", &code), "1001|1000");
  EXPECT_EQ(code, 200);
  EXPECT_EQ(Fetch(server.BaseUrl() + "1000/lua/lua.assetbundle"), "abc");
  // "." and empty segments drop out, so this names the same file as the line above.
  EXPECT_EQ(Fetch(server.BaseUrl() + "1000/./lua//lua.assetbundle"), "abc");

  struct Case {
    std::string method, path, status;
  };
  // A ".." is fine while the result stays in the tree: "/1000/lua/../files.txt" is
  // "/1000/files.txt". "/1000/../../secret.txt" climbs one level above the root and gets 403.
  // "%2e%2e" and "%5c" are ".." and a backslash once decoded. Directories, the root included,
  // answer 404.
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
       }) {
    EXPECT_EQ(RawStatusLine(port, c.method, c.path), c.status) << c.method << " " << c.path;
  }
  server.Stop();
  // The fetch asked for "version.txt?v=...", so the logged path leaves the query out; 9 is the
  // length of "1001|1000".
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "GET /version.txt 200 9")) << "access log: method, path, status, bytes";
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "GET /missing.txt 404 10"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "HEAD /version.txt 200 0"));
  // Three fetches and ten raw requests.
  EXPECT_GE(server.RequestCount(), 13u);

  EXPECT_THROW(app::DevServer({.root = dir / "nope"}).Start(), std::runtime_error);
}

TEST_F(DevServerTest, CoveServePrintsItsAddressAndStopsOnCtrlC) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // Built before the fork; the parent compares it with the printed root later. Port 0 lets the
  // system pick a free port, which the test learns from the printed line.
  std::string root = dir / "server";
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(COVE_EXE, COVE_EXE, "serve", root.c_str(), "--port", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // Read byte by byte to stop at the first newline. If the child dies early the read ends as well,
  // because the parent has closed its own write end.
  std::string line;
  char c;
  while (line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) line.push_back(c);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, std::regex("serving (.*) on http://127\\.0\\.0\\.1:(\\d+)/\n"))) << line;
  EXPECT_EQ(m[1].str(), root);
  EXPECT_EQ(Fetch("http://127.0.0.1:" + m[2].str() + "/1000/files.txt"),
            "lua/lua.assetbundle|m|3|lua/lua.assetbundle\n");
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(out[0]);
  // An unhandled SIGINT would end the child by signal and make this false; the command has to
  // catch it and return 0.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
