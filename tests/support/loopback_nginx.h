#pragma once
// Test and benchmark helpers: free loopback ports and an nginx started on one, with its prefix
// (config, logs, temp folders) in a folder of the caller's, serving `root`.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "free_port.h"  // beside this file: the benchmarks include it by its path from the root

namespace testing_support {

namespace fs = std::filesystem;

inline bool CanConnect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// nginx on a loopback port, with its prefix (config, logs, temp folders) in a temp folder.
class Nginx {
 public:
  bool Start(const fs::path& prefix, const fs::path& root) {
    // Without nginx on the path this returns false before it creates a folder or a process, so a
    // caller can skip its work.
    if (std::system("command -v nginx > /dev/null 2>&1") != 0) return false;
    fs::create_directories(prefix / "logs");
    port_ = FreePort();
    std::string user;
    if (::geteuid() == 0) user = "user root;\n";  // workers must read the temp tree
    std::ofstream conf(prefix / "nginx.conf");
    // "daemon off" keeps the server in the forked child, so pid_ is the process to wait for and to
    // signal.
    conf << user << "daemon off;\nworker_processes 1;\npid " << (prefix / "nginx.pid").string() << ";\n"
         << "error_log " << (prefix / "logs/error.log").string() << ";\n"
         << "events { worker_connections 256; }\n"
         << "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n  tcp_nodelay on;\n"
         << "  keepalive_requests 1000000;\n  keepalive_timeout 30s;\n"
         << "  client_body_temp_path " << (prefix / "client").string() << ";\n"
         << "  proxy_temp_path " << (prefix / "proxy").string() << ";\n"
         << "  fastcgi_temp_path " << (prefix / "fastcgi").string() << ";\n"
         << "  uwsgi_temp_path " << (prefix / "uwsgi").string() << ";\n"
         << "  scgi_temp_path " << (prefix / "scgi").string() << ";\n"
         << "  default_type application/octet-stream;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root.string() << ";\n  }\n}\n";
    conf.close();
    pid_ = ::fork();
    if (pid_ == 0) {
      std::string p = prefix.string(), c = (prefix / "nginx.conf").string();
      ::execlp("nginx", "nginx", "-p", p.c_str(), "-c", c.c_str(), "-e", (prefix / "logs/error.log").c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up to 200 tries 20 ms apart, about 4 s. A child that has already exited, for example with
    // 127 because exec failed, ends the wait early.
    for (int i = 0; i < 200; ++i) {
      if (CanConnect(port_)) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "nginx did not start (see %s)\n", (prefix / "logs/error.log").c_str());
    Stop();
    return false;
  }
  void Stop() {
    // Makes a call without a running server do nothing; kill() with -1 would signal every process
    // the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGQUIT);
    int status = 0;
    // SIGQUIT asks nginx to finish its open requests. It gets about 5 s, 250 waits of 20 ms,
    // before SIGKILL.
    for (int i = 0; i < 250 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
