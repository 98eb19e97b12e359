// Game-server sessions on loopback, side by side with a plain socket pair in C in the same
// run: round trips per second (a 32-byte message and its echo) and one-way messages per
// second (10 000 messages of 32 bytes, each way), and the frame's cost of delivering what
// 1 000 messages a second bring (17 per frame at 60 frames a second) to a Lua callback.
// Goal: sessions at 0.8x the socket pair or better. The pairs run alternately, in rounds
// (--rounds=N), and the ratio printed is the median of the rounds' ratios.
//
// The far side is the same C server for both: blocking sockets on its own thread.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "lua/state.h"
#include "net/hub.h"
#include "net/tdr_module.h"
#include "shell/shell.h"

namespace {

constexpr size_t kPayload = 32;
constexpr int kOneWay = 10000;

std::string Frame(std::string_view payload) {
  std::string out(4, '\0');
  uint32_t n = htonl(static_cast<uint32_t>(payload.size()));
  std::memcpy(out.data(), &n, 4);
  out.append(payload);
  return out;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads frames from fd with a 64 KB buffer, calling on(payload) for each; false at the end.
template <class F>
bool ReadFrames(int fd, std::string& buf, F&& on) {
  char chunk[65536];
  ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buf.append(chunk, static_cast<size_t>(n));
  size_t at = 0;
  while (buf.size() - at >= 4) {
    uint32_t len;
    std::memcpy(&len, buf.data() + at, 4);
    len = ntohl(len);
    if (buf.size() - at - 4 < len) break;
    on(std::string_view(buf.data() + at + 4, len));
    at += 4 + len;
  }
  buf.erase(0, at);
  return true;
}

void NoDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The far side. Modes by the first message of a connection: "echo" echoes every message;
// "count N" answers "done" after N more messages; "send N" sends N messages.
class CServer {
 public:
  CServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 16);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) return;
        NoDelay(fd);
        Serve(fd);
        ::close(fd);
      }
    });
  }
  ~CServer() {
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  int port() const { return port_; }

 private:
  static void Serve(int fd) {
    std::string buf, mode;
    long left = -1;
    bool ok = true;
    while (ok && ReadFrames(fd, buf, [&](std::string_view m) {
             if (mode.empty()) {
               mode = std::string(m);
               if (mode.rfind("send ", 0) == 0) {
                 std::string all;
                 std::string one = Frame(std::string(kPayload, 's'));
                 for (int i = std::stoi(mode.substr(5)); i > 0; --i) all += one;
                 ok = WriteAll(fd, all.data(), all.size());
               } else if (mode.rfind("count ", 0) == 0) {
                 left = std::stol(mode.substr(6));
               }
               return;
             }
             if (mode == "echo") {
               std::string f = Frame(m);
               ok = WriteAll(fd, f.data(), f.size());
             } else if (left > 0 && --left == 0) {
               std::string f = Frame("done");
               ok = WriteAll(fd, f.data(), f.size());
             }
           })) {
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
};

CServer& Server() {
  static CServer s;
  return s;
}

int CConnect() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(Server().port()));
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  NoDelay(fd);
  return fd;
}

void CSend(int fd, std::string_view m) {
  std::string f = Frame(m);
  WriteAll(fd, f.data(), f.size());
}

// Reads until `count` messages came.
void CReceive(int fd, std::string& buf, long count) {
  long got = 0;
  while (got < count && ReadFrames(fd, buf, [&](std::string_view) { ++got; })) {
  }
}

// ---- the socket pair in C ----

void BM_CSocketRoundTrip(benchmark::State& state) {
  int fd = CConnect();
  CSend(fd, "echo");
  std::string buf, payload(kPayload, 'p');
  for (auto _ : state) {
    CSend(fd, payload);
    CReceive(fd, buf, 1);
  }
  ::close(fd);
  state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CSocketOneWaySend(benchmark::State& state) {
  std::string payload(kPayload, 'p'), buf;
  for (auto _ : state) {
    int fd = CConnect();
    CSend(fd, "count " + std::to_string(kOneWay));
    for (int i = 0; i < kOneWay; ++i) CSend(fd, payload);
    CReceive(fd, buf, 1);
    ::close(fd);
    buf.clear();
  }
  state.counters["msgs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kOneWay, benchmark::Counter::kIsRate);
}

void BM_CSocketOneWayReceive(benchmark::State& state) {
  std::string buf;
  for (auto _ : state) {
    int fd = CConnect();
    CSend(fd, "send " + std::to_string(kOneWay));
    CReceive(fd, buf, kOneWay);
    ::close(fd);
    buf.clear();
  }
  state.counters["msgs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kOneWay, benchmark::Counter::kIsRate);
}

// As plain code reads a framed stream: the header, then the payload, each with its own recv.
void BM_CSocketOneWayReceivePlain(benchmark::State& state) {
  char payload[65536];
  for (auto _ : state) {
    int fd = CConnect();
    CSend(fd, "send " + std::to_string(kOneWay));
    for (int i = 0; i < kOneWay; ++i) {
      uint32_t len = 0;
      if (::recv(fd, &len, 4, MSG_WAITALL) != 4) break;
      len = ntohl(len);
      if (::recv(fd, payload, len, MSG_WAITALL) != static_cast<ssize_t>(len)) break;
      benchmark::DoNotOptimize(payload[0]);
    }
    ::close(fd);
  }
  state.counters["msgs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kOneWay, benchmark::Counter::kIsRate);
}

// ---- sessions ----

// Opens a session in the given mode and delivers until it is open.
uint64_t Open(net::Hub& hub, const std::string& mode) {
  uint64_t id = hub.Connect("127.0.0.1", static_cast<uint16_t>(Server().port()), {});
  hub.Send(id, mode);
  while (hub.StateOf(id) == net::SessionState::Connecting) {
    hub.Wait(1);
    hub.Pump(0, [](net::NetEvent&) {});  // one event: what comes after it is the caller's
  }
  return id;
}

// Delivers until `count` messages came.
void Receive(net::Hub& hub, long count) {
  long got = 0;
  while (got < count) {
    hub.Wait(1);
    hub.Pump(1, [&](net::NetEvent& e) { got += e.kind == net::NetEvent::Kind::Message; });
  }
}

void BM_SessionRoundTrip(benchmark::State& state) {
  net::Hub hub;
  uint64_t id = Open(hub, "echo");
  std::string payload(kPayload, 'p');
  for (auto _ : state) {
    hub.Send(id, payload);
    Receive(hub, 1);
  }
  state.counters["msgs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SessionOneWaySend(benchmark::State& state) {
  net::Hub hub;
  std::string payload(kPayload, 'p');
  for (auto _ : state) {
    uint64_t id = Open(hub, "count " + std::to_string(kOneWay));
    for (int i = 0; i < kOneWay; ++i) hub.Send(id, payload);
    Receive(hub, 1);
    hub.Close(id, "done");
  }
  state.counters["msgs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kOneWay, benchmark::Counter::kIsRate);
}

void BM_SessionOneWayReceive(benchmark::State& state) {
  net::Hub hub;
  for (auto _ : state) {
    uint64_t id = Open(hub, "send " + std::to_string(kOneWay));
    Receive(hub, kOneWay);
    hub.Close(id, "done");
  }
  state.counters["msgs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kOneWay, benchmark::Counter::kIsRate);
}

// The network part of one frame at 1 000 messages a second: 17 messages waiting, delivered
// to the scripts' OnMessage (which counts them). Against a frame with nothing waiting.
void BM_FrameDelivery(benchmark::State& state) {
  const int perFrame = static_cast<int>(state.range(0));
  engine::Engine engine;
  lua::State lua;
  shell::BindAll(lua);
  lua.DoString("got = 0 S = tdr.Connect('127.0.0.1', " + std::to_string(Server().port()) +
               ") S:Send('echo') S.OnMessage = function(s, m) got = got + 1 end");
  net::TdrModule& tdr = net::TdrModule::Of(lua.L());
  while (tdr.hub()->StateOf(1) != net::SessionState::Open) {
    tdr.hub()->Wait(1);
    tdr.Pump(1);
  }
  std::string payload(kPayload, 'p');
  for (auto _ : state) {
    state.PauseTiming();
    // The echoes arrive before the frame starts, as they would between frames.
    for (int i = 0; i < perFrame; ++i) tdr.hub()->Send(1, payload);
    while (tdr.hub()->waiting() < static_cast<size_t>(perFrame)) tdr.hub()->Wait(1);
    state.ResumeTiming();
    tdr.Pump(tdr.frameBudget);
  }
  state.counters["msgs/frame"] = perFrame;
}

BENCHMARK(BM_FrameDelivery)->Arg(0)->Arg(17);

// Each session figure beside its socket-pair anchor, run alternately in rounds (anchor, ours,
// next pair, ..., next round), so that the load of a shared machine falls on both alike.
struct Pair {
  const char* what;
  const char* anchor;
  void (*anchorFn)(benchmark::State&);
  const char* ours;
  void (*oursFn)(benchmark::State&);
};
const Pair kPairs[] = {
    {"round trip", "CSocketRoundTrip", BM_CSocketRoundTrip, "SessionRoundTrip", BM_SessionRoundTrip},
    {"one way, sending", "CSocketOneWaySend", BM_CSocketOneWaySend, "SessionOneWaySend", BM_SessionOneWaySend},
    {"one way, receiving", "CSocketOneWayReceivePlain", BM_CSocketOneWayReceivePlain, "SessionOneWayReceive",
     BM_SessionOneWayReceive},
    // The same sessions' figure, beside C code that parses 64 KB reads as the sessions do.
    {"  (C parsing 64 KB reads)", "CSocketOneWayReceive", BM_CSocketOneWayReceive, "SessionOneWayReceive", nullptr},
};

void RegisterRounds(int rounds) {
  for (int r = 1; r <= rounds; ++r)
    for (const Pair& p : kPairs)
      for (auto [name, fn] : {std::pair{p.anchor, p.anchorFn}, std::pair{p.ours, p.oursFn}})
        if (fn)
          benchmark::RegisterBenchmark((std::string("BM_") + name + "/round:" + std::to_string(r)).c_str(), fn)
              ->MinTime(0.3)
              ->UseRealTime();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Prints, for each pair, the medians of the rounds and the median of the rounds' ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("msgs/s");
      std::string name = r.benchmark_name();
      if (it == r.counters.end() || name.rfind("BM_", 0) != 0) continue;
      rates_[name.substr(3, name.find('/') - 3)].push_back(it->second.value);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (rates_.empty()) return;  // no pair ran (a filter)
    std::printf("\n%-28s %14s %14s %7s  (medians of %zu rounds; ratio: median of the rounds' ratios)\n", "",
                "socket pair", "session", "ratio", rates_[kPairs[0].anchor].size());
    for (const Pair& p : kPairs) {
      const std::vector<double>&c = rates_[p.anchor], &t = rates_[p.ours];
      std::vector<double> ratios;
      for (size_t i = 0; i < std::min(c.size(), t.size()); ++i)
        if (c[i] > 0) ratios.push_back(t[i] / c[i]);
      if (!ratios.empty())
        std::printf("%-28s %12.0f/s %12.0f/s %6.2fx\n", p.what, Median(c), Median(t), Median(ratios));
    }
  }

 private:
  std::map<std::string, std::vector<double>> rates_;
};

}  // namespace

// --rounds=N (default 5): how many times each pair runs.
int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);  // not every session's opening and closing
  int rounds = 5;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]).rfind("--rounds=", 0) == 0)
      rounds = std::max(1, std::atoi(argv[i] + 9));
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  RegisterRounds(rounds);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
