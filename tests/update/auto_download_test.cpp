// The background bundle downloader against a real server on loopback, driven from Lua as
// the game's scripts drive it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/md5.h"
#include "framework/build_settings.h"
#include "framework/kv_util_channel.h"
#include "shell/shell.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "support/loopback_server.h"
#include "support/test_dirs.h"
#include "update/auto_download_asset_bundle.h"

namespace fs = std::filesystem;
using Tessel::AutoDownloadAssetBundle;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// The server answers on its own threads while the test steps the engine, so files, faults and
// requests are touched only under mutex, and release is atomic. The server is declared after the
// data its handler uses and is therefore destroyed before it.
class AutoDownload : public ::testing::Test {
 protected:
  AutoDownload() {
    server.server().Get(R"(/skinRes/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = req.matches[1];
      std::string body;
      std::string mode;
      {
        // The lock covers only the lookup and the copies. A stalled reply runs after it is
        // released, so Fault and Requests can still be called from the test meanwhile.
        std::lock_guard lock(mutex);
        // Counted before the file is looked up, so a request answered with 404 counts as a try
        // too.
        ++requests[path];
        if (!files.count(path)) {
          res.status = 404;
          return;
        }
        body = files[path];
        // For a file without a fault this adds an empty mode, which falls through to the normal
        // reply.
        mode = faults[path];
      }
      if (mode == "404") {
        res.status = 404;
      } else if (mode == "stall") {
        // The provider sends nothing and holds the transfer open until release is set. Returning
        // false then breaks the reply off instead of completing it.
        res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink&) {
          while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          return false;
        });
      } else {
        // One extra byte is enough to make the MD5 differ from the one in the manifest, while the
        // HTTP reply itself still succeeds.
        res.set_content(mode == "corrupt" ? body + "!" : body, "application/octet-stream");
      }
    });
    server.Start();
    // The server has to be started first, so that its URL points at a listening port. The setting
    // is static and shared with other tests, so the destructor puts the default back.
    KvUtil::desktopUpdateUrl = server.Url("/");
    engine::EngineOptions o;
    o.platform.dataDirectory = (dir.path() / "data").string() + "/";
    fs::create_directories(dir.path() / "data");
    engine_ = std::make_unique<engine::Engine>(o);
    shell::BindAll(state);
  }
  ~AutoDownload() override {
    // Set before anything is torn down: a stalled reply loops until it sees this flag, and its
    // thread would otherwise never finish.
    release = true;
    engine_.reset();
    KvUtil::desktopUpdateUrl = Tessel::BuildSettings::DesktopServer();
  }

  // The component belongs to the scene. The returned pointer and the Lua global dl both refer to
  // that same object, and both are good only while engine_ lives.
  AutoDownloadAssetBundle* Create() {
    auto* d = engine_->scene().Create("GameManager")->AddComponent<AutoDownloadAssetBundle>();
    lua::Push(state.L(), d);
    lua_setglobal(state.L(), "dl");
    return d;
  }
  // A bundle the server offers, and its manifest line.
  std::string Offer(const std::string& name, const std::string& body) {
    {
      std::lock_guard lock(mutex);
      files[name] = body;
    }
    // A line has five fields: name, MD5, size in bytes, name again and the inGame mark. For a body
    // of "one" the third field is 3. The MD5 is taken from the true body, so a "corrupt" fault set
    // later makes the file fail its check.
    return name + "|" + engine::Md5Hex(body) + "|" + std::to_string(body.size()) + "|" + name + "|inGame\n";
  }
  // Modes are "404", "stall" and "corrupt", and an empty string restores normal service. The mode
  // is read at each request, so a change applies from the next one and leaves a running reply as
  // it is.
  void Fault(const std::string& name, const std::string& mode) {
    std::lock_guard lock(mutex);
    faults[name] = mode;
  }
  int Requests(const std::string& name) {
    std::lock_guard lock(mutex);
    return requests[name];
  }
  // The limit is in real time, but each round moves the engine's clock by 16 ms for a sleep of
  // about 1 ms. Retry pauses counted on the engine's clock therefore pass much faster than they
  // would in play. The condition is tested only after a step, so at least one frame runs.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      engine_->Step(0.016f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Frames that leave the clock where it is, until the transfers in flight have ended.
  bool Settle(AutoDownloadAssetBundle* d) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (d->curDownLoadNum > 0 && std::chrono::steady_clock::now() < end) {
      // A step of 0 lets the downloader take in finished transfers without moving its clock. A
      // failure is thus booked at the same moment its transfer began, however long the network
      // took.
      engine_->Step(0);
      std::this_thread::yield();
    }
    // False means that the real-time limit ran out with transfers still in flight.
    return d->curDownLoadNum == 0;
  }
  bool Lua(const char* code) { return state.DoString(code); }
  fs::path Data(const std::string& rel) const { return dir.path() / "data" / rel; }

  testing_support::TempDir dir;
  std::atomic<bool> release{false};
  std::mutex mutex;
  std::map<std::string, std::string> files, faults;
  std::map<std::string, int> requests;
  testing_support::LoopbackServer server;
  std::unique_ptr<engine::Engine> engine_;
  lua::State state;
};

TEST_F(AutoDownload, GroupKeysAndCountsFromTheScripts) {
  Create();
  // The file must exist before the script pushes role_7, because being on disk is what keeps that
  // name out of the queue and the counts.
  WriteFile(Data("role_7.assetbundle"), "already here");
  // The six names, at 10 bytes each, give the total of 60. Of the four names in the "too few
  // parts" loop, "weapon_fm_.assetbundle_x" is accepted with size 1, so the later sum starts from
  // 61. Adding 2147483647 twice gives 4294967355, more than 32 bits can hold. Replacing DataQueue
  // at the end must bring AllCount down to 1 with it.
  ASSERT_TRUE(Lua(R"(
    local names = {
      {"role_101.assetbundle", "fightRole_101"},
      {"weapon_fm_3.assetbundle", "fightWeapon_fm_3"},
      {"weapon_7.assetbundle", "fightWeapon_7"},
      {"denglu_bg.assetbundle", ""},
      {"denglu_role_1.assetbundle", "denglu_role_1"},
      {"skin/hero_1.assetbundle", "skin/hero_1"},
    }
    for i, n in ipairs(names) do dl:PushDownLoadData(n[1], "0123456789abcdef0123456789abcdef", 10) end
    local q = dl.DataQueue
    assert(#q == #names, "all queued")
    for i, n in ipairs(names) do
      assert(q[i].Name == n[1], "order")
      assert(q[i].ResName == n[2], n[1] .. " -> " .. tostring(q[i].ResName))
      assert(q[i].ErrorCount == 0)
    end
    assert(q[1].AbName == "role_101")
    assert(dl.AllCount == 6 and dl.TotalSize == 60)
    assert(KvUtil.IsAssetLoadEnd("never_queued"), "a group never queued is complete")
    assert(not KvUtil.IsAssetLoadEnd("fightRole_101"))
    -- already in the data directory: neither queued nor counted
    dl:PushDownLoadData("role_7.assetbundle", "0123456789abcdef0123456789abcdef", 10)
    assert(dl.AllCount == 6 and KvUtil.IsAssetLoadEnd("fightRole_7"))
    -- too few parts for the row: the error reaches the caller
    for _, bad in ipairs({"role.assetbundle", "weapon", "weapon_fm_.assetbundle_x", "denglu"}) do
      local ok, err = pcall(dl.PushDownLoadData, dl, bad, "x", 1)
      if bad == "weapon_fm_.assetbundle_x" then assert(ok, bad) else
      assert(not ok and tostring(err):find("too few parts"), bad .. ": " .. tostring(err)) end
    end
    -- a name that leaves the data directory is refused
    local ok, err = pcall(dl.PushDownLoadData, dl, "../outside_1.assetbundle", "x", 1)
    assert(not ok and tostring(err):find("leaves"), tostring(err))
    -- sums beyond 32 bits stay exact and positive
    dl:PushDownLoadData("big_1.assetbundle", "x", 2147483647)
    dl:PushDownLoadData("big_2.assetbundle", "x", 2147483647)
    assert(dl.TotalSize == 61 + 2 * 2147483647, tostring(dl.TotalSize))
    dl.DataQueue = {AutoData.New("a_1", "m", "a_1", "a_1", 1)}
    assert(dl.AllCount == 1 and dl.DataQueue[1].Name == "a_1")
  )")) << "see the log";
}

// The settings and the records as the scripts read and write them.
TEST_F(AutoDownload, SettingsAndRecordsFromTheScripts) {
  auto* d = Create();
  // The first line ends in the inGame field and the second stops after four fields, so init queues
  // one file out of two. That is also why role_3, pushed afterwards, is entry 2 of the queue.
  WriteFile(Data("files.txt"), Offer("role_9.assetbundle", "x") + "lua/lua.assetbundle|m|1|lua/lua.assetbundle\n");
  ASSERT_TRUE(Lua(R"(
    assert(dl.TimeOut == 20 and dl.MaxErrorCount == 3, "defaults")
    dl.TimeOut = 7; dl.MaxErrorCount = 9
    assert(dl.TimeOut == 7 and dl.MaxErrorCount == 9)
    assert(dl.IsDownloading == false and dl.isDownloading == false)
    dl:SetMaxDownLoad(2); assert(dl.MaxDownLoadNum == 2)
    dl:SetDownLoadSpeed(true); assert(dl.MaxDownLoadNum == 12)
    dl:SetDownLoadSpeed(false); assert(dl.MaxDownLoadNum == 5)
    dl:InitUpDateUrl("1001")
    failed = 0
    dl:RegisterFailCallBack(function() failed = failed + 1 end)
    dl:init()
    assert(dl.AllCount == 1 and dl.DataQueue[1].Name == "role_9.assetbundle", "only the grouped line")
    dl:PushDownLoadData("role_3.assetbundle", "0123456789abcdef0123456789abcdef", 4)
    assert(dl.DataQueue[2].MD5 == "0123456789abcdef0123456789abcdef")
    assert(not dl:IsFinishLoad("fightRole_3") and dl:IsFinishLoad("fightRole_4"))
    local g = pre_bundleData.New()
    g.totalNum = 2; g.finishdownloadNum = 1
    assert(not g:IsFinish())
    g.finishdownloadNum = 2
    assert(g:IsFinish())
  )")) << "see the log";
  // Read from the C++ object to show that the script's assignments reached it and were not kept on
  // the Lua side.
  EXPECT_EQ(d->TimeOut, 7);
  EXPECT_EQ(d->MaxErrorCount, 9);
  // The last call was SetDownLoadSpeed(false), whose 5 replaces both the 2 set by hand and the 12
  // of the fast mode.
  EXPECT_EQ(d->MaxDownLoadNum, 5);
}

// Every file stalls, so no transfer ends and the number in flight can only grow. That makes the
// count after each frame exact.
TEST_F(AutoDownload, OneNewTransferPerFrameUpToTheLimit) {
  auto* d = Create();
  std::string manifest;
  for (int i = 0; i < 20; ++i) {
    std::string name = "role_" + std::to_string(i) + ".assetbundle";
    manifest += Offer(name, "x");
    Fault(name, "stall");
  }
  WriteFile(Data("files.txt"), manifest);
  ASSERT_TRUE(Lua("KvUtil.InitAutoLoadData() dl:StartDownload()"));
  std::vector<int> inFlight;
  for (int frame = 0; frame < 7; ++frame) {
    engine_->Step(0.016f);
    inFlight.push_back(d->curDownLoadNum);
  }
  // One transfer is added per frame until the normal limit of 5 is reached, and the last two
  // frames add nothing.
  EXPECT_EQ(inFlight, (std::vector<int>{1, 2, 3, 4, 5, 5, 5}));
  // Files in flight have left the queue: 20 offered less 5 started leaves 15.
  EXPECT_EQ(d->dataQueue.size(), 15u);
  ASSERT_TRUE(Lua("dl:SetDownLoadSpeed(true)"));
  engine_->Step(0.016f);
  // The limit is now 12, yet a single frame still adds only one transfer.
  EXPECT_EQ(d->curDownLoadNum, 6) << "twelve in high-speed mode";
}

TEST_F(AutoDownload, GroupsArriveVerifiedWithProgressFromLua) {
  auto* d = Create();
  // Six lines, of which three are taken. The lua line lacks the inGame field, the "../evil" name
  // leads out of the data directory, and -5 is not a valid size. A bad line is logged and skipped,
  // and the rest of the manifest is still used.
  std::string manifest = Offer("role_1_body.assetbundle", std::string(70000, 'b')) +
                         Offer("role_1_head.assetbundle", "head") + Offer("skin/cape_2.assetbundle", "cape") +
                         "lua/lua.assetbundle|0123456789abcdef0123456789abcdef|3|lua/lua.assetbundle\n" +
                         "../evil.assetbundle|0123456789abcdef0123456789abcdef|3|x|inGame\n" +
                         "role_9.assetbundle|0123456789abcdef0123456789abcdef|-5|x|inGame\n";
  WriteFile(Data("files.txt"), manifest);
  engine::LogCapture log;
  ASSERT_TRUE(Lua(R"(
    calls = {}
    KvUtil.InitAutoLoadData()
    assert(dl.AllCount == 3, "the inGame lines inside the data directory")
    assert(not KvUtil.IsAssetLoadEnd("fightRole_1"))
    dl:RegisterRefreshCallBack(function(taken, group, bytes) calls[#calls + 1] = {taken, group, bytes} end)
    dl:StartDownload()
  )"));
  EXPECT_TRUE(log.Contains("init>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>"));
  EXPECT_TRUE(log.Contains("StartDownload  allCount:3"));
  EXPECT_TRUE(log.Contains("\"../evil.assetbundle\" refused"));
  EXPECT_TRUE(log.Contains("files.txt line 6: size \"-5\" is not a byte count"));
  // Group fightRole_1 holds two files, the body and the head, and is finished only when both have
  // arrived.
  ASSERT_TRUE(StepUntil([&] { return d->IsFinishLoad("fightRole_1") && d->IsFinishLoad("skin/cape_2"); }));
  ASSERT_TRUE(Lua("assert(KvUtil.IsAssetLoadEnd('fightRole_1') and KvUtil.IsAssetLoadEnd('skin/cape_2'))"));
  EXPECT_EQ(ReadFile(Data("role_1_body.assetbundle")), std::string(70000, 'b'));
  EXPECT_EQ(ReadFile(Data("skin/cape_2.assetbundle")), "cape");
  EXPECT_FALSE(fs::exists(Data("temp/role_1_head.assetbundle"))) << "moved out of the temporary folder";
  EXPECT_FALSE(fs::exists(dir.path() / "evil.assetbundle"));
  // Arrival order is not fixed, so the byte total is checked only on the last call, where it must
  // be 70008 whichever file came last.
  ASSERT_TRUE(Lua(R"(
    assert(#calls == 3, "one call per arrived file")
    for _, c in ipairs(calls) do assert(c[1] >= 1 and c[1] <= 3) end
    assert(calls[3][3] == 70000 + 4 + 4, "bytes of the files that arrived")
  )"));
}

TEST_F(AutoDownload, FailuresGoBackToTheQueueUntilStopped) {
  auto* d = Create();
  const std::string good = std::string(1000, 'g');
  std::string manifest =
      Offer("role_1.assetbundle", good) + Offer("role_2.assetbundle", "two") + Offer("role_3.assetbundle", "three");
  // Two kinds of failure: role_2 is refused by the server, while role_3 arrives whole but does not
  // match its MD5.
  Fault("role_2.assetbundle", "404");
  Fault("role_3.assetbundle", "corrupt");
  WriteFile(Data("files.txt"), manifest);
  engine::LogCapture log;
  ASSERT_TRUE(Lua("KvUtil.InitAutoLoadData() dl:StartDownload()"));
  // Retries keep fetching role_3 into the temporary folder: wait for a moment between two
  // attempts (under load a check right after the third request meets the next transfer).
  ASSERT_TRUE(StepUntil([&] {
    // The third try comes after pauses of 1 s and 2 s, so at least 3 s of engine time, or 188
    // steps of 16 ms, must pass first.
    return Requests("role_2.assetbundle") >= 3 && Requests("role_3.assetbundle") >= 3 &&
           !fs::exists(Data("temp/role_3.assetbundle"));
  })) << "a file failing its MD5 is not left in the temporary folder";
  EXPECT_EQ(ReadFile(Data("role_1.assetbundle")), good);
  EXPECT_FALSE(fs::exists(Data("role_2.assetbundle")));
  EXPECT_FALSE(fs::exists(Data("role_3.assetbundle"))) << "a file failing its MD5 is never moved into place";
  EXPECT_FALSE(fs::exists(Data("temp/role_3.assetbundle"))) << "nor left in the temporary folder";
  EXPECT_FALSE(d->IsFinishLoad("fightRole_2"));
  EXPECT_TRUE(log.Contains("Background download of role_2.assetbundle failed (1 time(s)): HTTP 404"));
  EXPECT_TRUE(log.Contains("Background download of role_3.assetbundle failed (1 time(s)): MD5 "));

  ASSERT_TRUE(Lua("dl:StopDownload()"));
  // Stopping does not take back transfers already in flight. They have to end before the requests
  // are counted, or a late one could change the number.
  ASSERT_TRUE(StepUntil([&] { return d->curDownLoadNum == 0; }));
  const int before = Requests("role_2.assetbundle") + Requests("role_3.assetbundle");
  for (int i = 0; i < 30; ++i) engine_->Step(0.016f);
  EXPECT_EQ(Requests("role_2.assetbundle") + Requests("role_3.assetbundle"), before) << "stopped: nothing new starts";
  // Failed files go back into the queue, and stopping does not empty it, so a later StartDownload
  // can go on from there.
  EXPECT_EQ(d->DataQueue().size(), 2u) << "both still waiting";

  // With the faults cleared, the same queue entries must now succeed. The manifest is not read
  // again.
  Fault("role_2.assetbundle", "");
  Fault("role_3.assetbundle", "");
  ASSERT_TRUE(Lua("dl:StartDownload()"));
  ASSERT_TRUE(StepUntil([&] { return d->IsFinishLoad("fightRole_2") && d->IsFinishLoad("fightRole_3"); }));
  EXPECT_EQ(ReadFile(Data("role_3.assetbundle")), "three");
}

// A file the server refuses is tried again for ever, but each try waits longer than the one
// before (1, 2, 4, 8, 16 s, then every 30 s), counted per file on the engine's clock; a file
// that arrives is not held back by the other's pauses.
TEST_F(AutoDownload, AFailingFileIsTriedAgainAfterGrowingPauses) {
  auto* d = Create();
  std::string manifest;
  for (const char* name : {"role_1.assetbundle", "role_2.assetbundle"}) {
    manifest += Offer(name, "x");
    Fault(name, "404");
  }
  manifest += Offer("role_3.assetbundle", "three");
  WriteFile(Data("files.txt"), manifest);
  engine::LogCapture log;
  ASSERT_TRUE(Lua("KvUtil.InitAutoLoadData() dl:StartDownload()"));
  std::vector<double> starts;  // the clock when a transfer of role_1 began
  int seen = 0;
  while (engine::Time::realtimeSinceStartup() < 100) {
    engine_->Step(0.25f);  // exact in binary: the pauses fall on frames
    // Each frame's transfers are finished before the clock moves on. Otherwise a slow reply would
    // push the next pause back and the times would no longer be exact.
    ASSERT_TRUE(Settle(d));
    // The counter can only have risen in this frame, so the present clock reading is the start of
    // that try.
    if (Requests("role_1.assetbundle") > seen) {
      seen = Requests("role_1.assetbundle");
      starts.push_back(engine::Time::realtimeSinceStartup());
    }
  }
  // Each transfer starts on a frame of its own, so a file's first try is not at 0.
  ASSERT_FALSE(starts.empty());
  const double first = starts.front();
  for (double& t : starts) t -= first;
  // The gaps are 1, 2, 4, 8, 16, 30 and 30 s. The next try would come at 121 s, after the loop has
  // ended at 100 s, so there are eight.
  EXPECT_EQ(starts, (std::vector<double>{0, 1, 3, 7, 15, 31, 61, 91})) << "the tries of one file, in seconds";
  EXPECT_EQ(Requests("role_2.assetbundle"), 8) << "the other failing file keeps its own pauses";
  EXPECT_EQ(Requests("role_3.assetbundle"), 1);
  EXPECT_TRUE(d->IsFinishLoad("fightRole_3"));
  EXPECT_EQ(d->DataQueue().size(), 2u) << "both failing files still wait";
  EXPECT_TRUE(
      log.Contains("Background download of role_1.assetbundle failed (1 time(s)): HTTP 404 Not Found; tried "
                   "again in 1 s"));
}

TEST_F(AutoDownload, TemporaryFolderThatCannotBeMadeFailsEveryTransferWithoutHarm) {
  // A plain file already has the name of the temporary folder, so creating the folder must fail
  // when the download starts.
  WriteFile(Data("temp"), "a file where the folder should be");
  engine::LogCapture log;
  auto* d = Create();
  WriteFile(Data("files.txt"), Offer("role_1.assetbundle", "one"));
  ASSERT_TRUE(Lua("KvUtil.InitAutoLoadData() dl:StartDownload()"));
  EXPECT_TRUE(log.Contains("AutoDownloadAssetBundle: cannot create "));
  // A queue of one shows that the file is waiting again and not in flight, and the size is tested
  // before front() is used. Two errors show that the file was retried after its first failure.
  ASSERT_TRUE(StepUntil([&] { return d->DataQueue().size() == 1 && d->DataQueue().front().ErrorCount >= 2; }));
  EXPECT_FALSE(fs::exists(Data("role_1.assetbundle")));
  EXPECT_TRUE(log.Contains("Background download of role_1.assetbundle failed (1 time(s)): cannot write "));
}

// No files.txt is written here, so the read fails. The error must arrive as a Lua error that pcall
// can catch and must name the missing file.
TEST_F(AutoDownload, InitWithoutAManifestRaisesToTheCaller) {
  Create();
  ASSERT_TRUE(Lua(R"(
    local ok, err = pcall(KvUtil.InitAutoLoadData)
    assert(not ok and tostring(err):find("files.txt"), tostring(err))
  )"));
}

}  // namespace
