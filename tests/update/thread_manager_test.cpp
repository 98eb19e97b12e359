// The download worker against a real server on loopback: notices reach the owner and the
// views on the main thread, in order; a stalled transfer trips the watchdog.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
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
    listener = engine.scene().Create("views")->AddComponent<Listener>();
    listener->RegisterMessage(listener, {NotiConst::UPDATE_DOWNLOAD, NotiConst::UPDATE_PROGRESS,
                                         NotiConst::THREAD_FAILURE});
    engine.Step(0.016f);  // the worker thread starts on the first frame
  }
  ~Worker() override {
    release = true;  // a stalled reply ends before the server stops
    AppFacade::Shutdown();
  }

  // Steps frames until the owner saw `name` (or about `seconds` pass).
  bool WaitFor(const std::string& name, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      engine.Step(0.016f);
      for (auto& n : owned)
        if (n.evName == name) return true;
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
  server.server().Get("/f.bin", [&](const httplib::Request&, httplib::Response& res) {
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
  Download(server.Url("/stall"), dir / "stall.bin");
  EXPECT_TRUE(WaitFor("ThreadFailure", 40));
  EXPECT_TRUE(cap.Contains("计时器过期"));
  // The client's own stall limit ends the transfer about then too, so look the notice up.
  auto failure = std::find_if(owned.begin(), owned.end(), [](auto& d) { return d.evName == "ThreadFailure"; });
  ASSERT_NE(failure, owned.end());
  EXPECT_EQ(BodyText(failure->evParam), "Error");
  EXPECT_NE(std::find(listener->names.begin(), listener->names.end(), "ThreadFailure"), listener->names.end());
}

TEST(ThreadManagerSettings, TimeoutOfZeroOrLessStoresTen) {
  ThreadManager tm;
  tm.SetTimeout(0);
  EXPECT_EQ(tm.Timeout(), 10);
  tm.SetTimeout(3);
  EXPECT_EQ(tm.Timeout(), 3);
}

}  // namespace
