// The download worker against a real server on loopback: notices reach the owner and the
// views on the main thread, in order; a stalled transfer trips the watchdog.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/steady_clock.h"
#include "framework/app_facade.h"
#include "framework/noti_const.h"
#include "framework/view.h"
#include "support/loopback_server.h"
#include "support/test_dirs.h"
#include "update/thread_manager.h"

using namespace Tessel;

namespace {

struct Listener : View {
  std::vector<std::string> names;
  void OnMessage(IMessage& m) override { names.push_back(m.Name()); }
};

class Worker : public ::testing::Test {
 protected:
  Worker() {
    AppFacade::Shutdown();
    gm = engine.scene().Create("GameManager");
    AppFacade::Instance().AddManager<ThreadManager>("ThreadManager");
    tm = AppFacade::Instance().GetManager<ThreadManager>("ThreadManager");
    tm->SetClock(clock);
    listener = engine.scene().Create("views")->AddComponent<Listener>();
    listener->RegisterMessage(listener,
                              {NotiConst::UPDATE_DOWNLOAD, NotiConst::UPDATE_PROGRESS, NotiConst::THREAD_FAILURE});
    engine.Step(0.016f);  // the worker thread starts on the first frame
  }
  ~Worker() override {
    release = true;  // a stalled reply ends before the server stops
    AppFacade::Shutdown();
  }

  // Steps frames, each moving the worker's clock by 0.1 s, until the owner saw `name` (or
  // `seconds` of real time pass).
  bool WaitFor(const std::string& name, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      engine.Step(0.016f);
      for (auto& n : owned)
        if (n.evName == name) return true;
      clock->Advance(std::chrono::milliseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void Download(const std::string& url, const std::string& file) {
    tm->AddEvent({NotiConst::UPDATE_DOWNLOAD, {url, file}}, [this](const NotiData& d) {
      EXPECT_TRUE(engine::MainThread::IsMainThread());
      owned.push_back(d);
    });
  }

  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Engine engine;
  engine::SceneObject* gm;
  ThreadManager* tm;
  Listener* listener;
  std::vector<NotiData> owned;
  testing_support::TempDir dir;
  std::atomic<bool> release{false};  // before the server: its handler threads read it
  testing_support::LoopbackServer server;
};

TEST_F(Worker, DownloadReportsProgressThenCompletionToOwnerAndViews) {
  std::string body(300 * 1024, 'x');
  // The handlers keep their own copies: the fixture's server outlives the test's locals.
  server.server().Get("/f.bin", [body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  server.Start();
  engine::LogCapture cap;
  std::string file = dir / "f.bin";
  Download(server.Url("/f.bin?v=1"), file);
  ASSERT_TRUE(WaitFor("UpdateDownload", 10));
  EXPECT_EQ(testing_support::ReadFile(file), body);
  EXPECT_EQ(BodyText(owned.back().evParam), file);
  ASSERT_GE(owned.size(), 2u);
  EXPECT_EQ(owned.front().evName, "UpdateProcess");
  // "kb|file|speed"
  std::string progress = BodyText(owned.front().evParam);
  EXPECT_NE(progress.find("|" + file + "|"), std::string::npos) << progress;
  EXPECT_NE(progress.find("Mb/s"), std::string::npos) << progress;
  EXPECT_EQ(listener->names.back(), "UpdateDownload");
  EXPECT_TRUE(cap.Contains("开始下载:" + server.Url("/f.bin?v=1")));
}

TEST_F(Worker, StalledTransferTripsTheWatchdog) {
  server.server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
      sink.write("abc", 3);
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sink.done();
      return true;
    });
  });
  server.Start();
  engine::LogCapture cap;
  auto began = clock->Now();
  Download(server.Url("/stall"), dir / "stall.bin");
  ASSERT_TRUE(WaitFor("ThreadFailure", 20));
  EXPECT_GE(clock->Now() - began, std::chrono::seconds(10)) << "after the watchdog's ten seconds";
  EXPECT_TRUE(cap.Contains("计时器过期"));
  EXPECT_EQ(BodyText(owned.back().evParam), "Error");
  // The client's own limit is wider: the watchdog decides, the transfer did not end first.
  for (auto& d : owned) EXPECT_NE(d.evName, "UpdateDownload");
  EXPECT_EQ(listener->names.back(), "ThreadFailure");
}

TEST_F(Worker, FailedTransferLogsItsCause) {
  server.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.Start();
  engine::LogCapture cap;
  Download(server.Url("/gone"), dir / "gone.bin");
  ASSERT_TRUE(WaitFor("UpdateDownload", 10));
  EXPECT_TRUE(cap.Contains("Download of " + server.Url("/gone") + " failed: HTTP 404"));
  Download("http://127.0.0.1:1/x", dir / "x.bin");
  owned.clear();
  ASSERT_TRUE(WaitFor("UpdateDownload", 10));
  EXPECT_TRUE(cap.Contains("Download of http://127.0.0.1:1/x failed: "));
}

TEST_F(Worker, WriteFailureMidTransferLeavesNothingAndLogsTheSystemError) {
  // The process may write no file beyond 256 KB: the kernel refuses the transfer's writes
  // as it would on a full disk.
  std::string body(1024 * 1024, 'x');
  server.server().Get("/big.bin", [body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  server.Start();
  engine::LogCapture cap;
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 256 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Download(server.Url("/big.bin"), dir / "big.bin");
  bool done = WaitFor("UpdateDownload", 10);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  ASSERT_TRUE(done);
  EXPECT_FALSE(std::filesystem::exists(dir / "big.bin")) << "nothing moved into place";
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << "temporary left: " << e.path();
  EXPECT_TRUE(cap.Contains("failed: cannot write " + (dir / "big.bin") + ": " + std::strerror(EFBIG)));
}

TEST(ThreadManagerSettings, TimeoutOfZeroOrLessStoresTen) {
  ThreadManager tm;
  tm.SetTimeout(0);
  EXPECT_EQ(tm.Timeout(), 10);
  tm.SetTimeout(3);
  EXPECT_EQ(tm.Timeout(), 3);
}

}  // namespace
