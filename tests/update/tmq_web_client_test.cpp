/*
 * Runs downloads from a loopback HTTP server through the client and checks what its two callbacks
 * report, on which threads and in what order. The callbacks write into a mutex-guarded event log,
 * and the test thread blocks on that log instead of polling the client. Where a stall has to time
 * out, the client and the watchdog share a manual clock that the test moves, so the limits pass in
 * clock time rather than real time. The cancel cases check an absence: they let real time pass and
 * then count that no completion was noted.
 */
#include "update/tmq_web_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/steady_clock.h"
#include "engine/io/md5.h"
#include "support/loopback_server.h"
#include "support/test_dirs.h"
#include "update/calculagraph.h"

using testing_support::LoopbackServer;
using testing_support::ReadFile;
using testing_support::TempDir;
using namespace std::chrono_literals;

namespace {

// What a download reported, in order, with the threads it reported on.
struct Events {
  // Guards the fields below, which the client's threads write; a test that reads them directly has
  // to hold it too.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> order;  // "progress", "completed", "watchdog"
  std::vector<int64_t> received;
  std::vector<std::thread::id> threads;
  AsyncCompletedEventArgs completed;

  // Appends to both lists under one lock, so order[i] and threads[i] describe the same event. The
  // mutex is not recursive: a caller must have released it first.
  void Note(const std::string& what) {
    std::lock_guard lock(mu);
    order.push_back(what);
    threads.push_back(std::this_thread::get_id());
    cv.notify_all();
  }
  bool Has(const std::string& what) {
    std::lock_guard lock(mu);
    return std::find(order.begin(), order.end(), what) != order.end();
  }
  // Searches the whole history, so an event noted before the call satisfies it at once. The limit
  // is real time, and false means it ran out.
  bool WaitFor(const std::string& what, std::chrono::seconds limit) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, limit, [&] { return std::find(order.begin(), order.end(), what) != order.end(); });
  }
  // The handlers keep a pointer to this object, so it has to outlive the time in which the client
  // may call them.
  void Attach(TmqWebClient& client) {
    client.DownloadProgressChanged = [this](const DownloadProgressChangedEventArgs& a) {
      {
        // The inner scope ends the lock before Note takes it again. Storing the data first means
        // that whoever wakes on the event already finds its arguments here.
        std::lock_guard lock(mu);
        received.push_back(a.BytesReceived);
      }
      Note("progress");
    };
    client.DownloadFileCompleted = [this](const AsyncCompletedEventArgs& a) {
      {
        std::lock_guard lock(mu);
        completed = a;
      }
      Note("completed");
    };
  }
};

// Byte i is i * 131 + i / 977 cut to eight bits: 0, 131, then 262 - 256 = 6. The second term
// shifts the 256-byte cycle by one every 977 bytes, so a chunk written at a wrong offset is likely
// to change the digest.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
  return s;
}

TEST(TmqWebClient, DownloadsIntoAFileReportingOnItsOwnThreads) {
  // 3145733 bytes: the odd five keep the length from being a multiple of a power-of-two buffer, so
  // the last piece is a short one.
  std::string body = Pattern(3 * 1024 * 1024 + 5);
  LoopbackServer srv;
  srv.server().Get("/1000/lua/lua.assetbundle", [&](const httplib::Request& req, httplib::Response& res) {
    EXPECT_EQ(req.get_param_value("v"), "20240705030709");
    res.set_content(body, "application/octet-stream");
  });
  srv.Start();
  TempDir dir;
  std::string file = dir / "lua.assetbundle";
  testing_support::WriteFile(file, "old copy, overwritten");

  TmqWebClient client(10);
  EXPECT_EQ(client.Timeout, 10);
  Events ev;
  ev.Attach(client);
  client.DownloadFileAsync(srv.Url("/1000/lua/lua.assetbundle?v=20240705030709"), file);
  ASSERT_TRUE(ev.WaitFor("completed", 30s));

  std::lock_guard lock(ev.mu);
  EXPECT_EQ(ev.completed.Error, "");
  EXPECT_FALSE(ev.completed.Cancelled);
  EXPECT_EQ(ev.completed.File, file);
  EXPECT_EQ(ev.order.back(), "completed");
  ASSERT_GE(ev.received.size(), 1u);
  // The counts are running totals, so they may repeat but not fall, and the last one has to equal
  // the body size.
  EXPECT_TRUE(std::is_sorted(ev.received.begin(), ev.received.end()));
  EXPECT_EQ(ev.received.back(), static_cast<int64_t>(body.size()));
  for (auto id : ev.threads) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_EQ(engine::Md5File(file), engine::Md5Hex(body));
  EXPECT_FALSE(client.IsBusy());
}

TEST(TmqWebClient, StalledTransferTripsTheWatchdogFirst) {
  // The worker's arrangement: the watchdog is restarted at every progress report, so it
  // fires only once the transfer stops moving; the client's own limit (twice the timeout)
  // comes later. Both run on a manual clock.
  LoopbackServer srv;
  std::atomic<bool> release{false};
  srv.server().Get("/stall.bin", [&](const httplib::Request&, httplib::Response& res) {
    // Promises 1048576 bytes, sends 11, then holds the reply for at most 200 * 50 ms = 10 s of
    // real time. Returning false breaks the transfer off.
    res.set_content_provider(1 << 20, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("first bytes", 11);
      for (int i = 0; i < 200 && !release; ++i) std::this_thread::sleep_for(50ms);
      return false;
    });
  });
  srv.Start();
  TempDir dir;
  std::string file = dir / "stall.bin";

  auto clock = std::make_shared<engine::ManualClock>();
  TmqWebClient client(10, clock);
  Events ev;
  auto watchdog = Calculagraph::Create(std::string("worker"), clock);
  watchdog->SetTimeout(10);
  engine::SteadyClock::Duration firedAt{}, completedAt{};
  watchdog->TimeOver.Attach([&](const std::any& u) {
    EXPECT_EQ(std::any_cast<std::string>(u), "worker");
    firedAt = clock->Now();
    ev.Note("watchdog");
  });
  ev.Attach(client);
  // A copy of the attached handler: the member is overwritten next, and the wrapper forwards to
  // this copy after restarting the watchdog.
  auto progress = client.DownloadProgressChanged;
  client.DownloadProgressChanged = [&, progress](const DownloadProgressChangedEventArgs& a) {
    watchdog->Reset();
    progress(a);
  };
  client.DownloadFileAsync(srv.Url("/stall.bin"), file);
  // The first bytes must be in before the watchdog starts. The clock stands still until passUntil,
  // so `began` is also the time of the last progress.
  ASSERT_TRUE(ev.WaitFor("progress", 20s));
  const auto began = clock->Now();
  watchdog->Start();
  // Moves the clock until `what` was noted (at most a minute of clock time).
  auto passUntil = [&](const char* what) {
    // 600 steps of 100 ms make the minute. The 1 ms real sleep lets the client's threads act on
    // the new time between steps.
    for (int i = 0; i < 600 && !ev.Has(what); ++i) {
      clock->Advance(100ms);
      std::this_thread::sleep_for(1ms);
    }
    return ev.WaitFor(what, 5s);
  };
  ASSERT_TRUE(passUntil("watchdog"));
  ASSERT_TRUE(passUntil("completed")) << "the client's own limit ends the request";
  completedAt = clock->Now();
  release = true;
  EXPECT_GE(firedAt - began, 10s);
  EXPECT_GE(completedAt - began, 20s) << "twice the timeout: never before the watchdog";
  std::lock_guard lock(ev.mu);
  EXPECT_EQ(ev.order.front(), "progress");
  auto watchdogIt = std::find(ev.order.begin(), ev.order.end(), "watchdog");
  auto completedIt = std::find(ev.order.begin(), ev.order.end(), "completed");
  EXPECT_LT(watchdogIt, completedIt);
  EXPECT_NE(ev.completed.Error.find("timed out"), std::string::npos) << ev.completed.Error;
  EXPECT_FALSE(std::filesystem::exists(file)) << "a failed transfer leaves no file";
}

TEST(TmqWebClient, ErrorsAndCancel) {
  LoopbackServer srv;
  std::atomic<bool> release{false};
  srv.server().Get("/slow.bin", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1 << 20, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
      // One byte is enough to cause a progress report, which tells the test that the transfer is
      // under way; the rest is held for at most 5 s.
      if (offset == 0) return sink.write("x", 1);
      for (int i = 0; i < 100 && !release; ++i) std::this_thread::sleep_for(50ms);
      return false;
    });
  });
  srv.Start();
  TempDir dir;

  {
    TmqWebClient client(10);
    Events ev;
    ev.Attach(client);
    client.DownloadFileAsync(srv.Url("/missing.bin"), dir / "missing.bin");
    ASSERT_TRUE(ev.WaitFor("completed", 20s));
    std::lock_guard lock(ev.mu);
    EXPECT_EQ(ev.completed.Error, "HTTP 404 Not Found");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.bin"));
  }
  {
    TmqWebClient client(10);
    Events ev;
    ev.Attach(client);
    client.DownloadFileAsync(srv.Url("/slow.bin"), dir / "slow.bin");
    ASSERT_TRUE(ev.WaitFor("progress", 20s));
    EXPECT_TRUE(client.IsBusy());
    client.CancelAsync();
    EXPECT_FALSE(client.IsBusy());
    // An absent notice can only be shown by giving a late one time to arrive.
    std::this_thread::sleep_for(500ms);
    std::lock_guard lock(ev.mu);
    EXPECT_EQ(std::count(ev.order.begin(), ev.order.end(), "completed"), 0) << "a cancelled transfer sends no notice";
    EXPECT_FALSE(std::filesystem::exists(dir / "slow.bin"));
  }
  {
    // The worker cancels while holding its own lock, which a progress handler running at
    // that moment is waiting for: the cancel must not wait for that handler.
    // The handler still runs to its end after the block's checks (it unlocks after it sets
    // `done`): what it uses is shared with it, not on this stack.
    struct Shared {
      std::mutex workerLock;
      std::atomic<bool> inHandler{false}, handlerDone{false};
    };
    auto shared = std::make_shared<Shared>();
    TmqWebClient client(10);
    client.DownloadProgressChanged = [shared](const DownloadProgressChangedEventArgs&) {
      shared->inHandler = true;
      std::lock_guard lock(shared->workerLock);
      shared->handlerDone = true;
    };
    // Taken before the download starts, so the first progress handler is certain to block on it.
    std::unique_lock held(shared->workerLock);
    client.DownloadFileAsync(srv.Url("/slow.bin"), dir / "slow3.bin");
    for (int i = 0; i < 400 && !shared->inHandler; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(shared->inHandler);
    client.CancelAsync();
    EXPECT_FALSE(client.IsBusy());
    // Only now can the handler finish, which shows that CancelAsync and IsBusy returned while it
    // was still blocked.
    held.unlock();
    for (int i = 0; i < 400 && !shared->handlerDone; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(shared->handlerDone);
  }
  {
    // Destroying a client mid-transfer is a cancel too; nothing reaches the dead handlers.
    Events ev;
    {
      // The client dies at the end of this inner scope while the log lives on, so a late callback
      // would still be counted.
      TmqWebClient client(10);
      ev.Attach(client);
      client.DownloadFileAsync(srv.Url("/slow.bin"), dir / "slow2.bin");
      ASSERT_TRUE(ev.WaitFor("progress", 20s));
    }
    std::this_thread::sleep_for(300ms);
    std::lock_guard lock(ev.mu);
    EXPECT_EQ(std::count(ev.order.begin(), ev.order.end(), "completed"), 0);
  }
  release = true;
  srv.Stop();  // its handlers read `release`, which goes before the server would
}

}  // namespace
