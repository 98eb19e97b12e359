// The whole update against a real server on loopback: packed content at version 1000 in the
// package, 1001 on the server, the shell started from its start scene.
#include <gtest/gtest.h>

#include "lua/compat.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

#include "serve/dev_server.h"
#include "assets/panel_manager.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/steady_clock.h"
#include "engine/io/archive.h"
#include "engine/io/md5.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/build_settings.h"
#include "framework/kv_util_channel.h"
#include "framework/lua_manager.h"
#include "framework/main.h"
#include "framework/noti_const.h"
#include "framework/text_fields.h"
#include "framework/view.h"
#include "pack/pack_content.h"
#include "shell/game.h"
#include "shell/shell.h"
#include "support/compressed.h"
#include "support/loopback_server.h"
#include "support/lua_text.h"
#include "support/test_dirs.h"
#include "update/game_manager.h"
#include "update/thread_manager.h"
#include "update/update_manifest.h"
#include "ui/ui_manager.h"
#include "engine/ui/rect_transform.h"
#include "update/ui_loading.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;
using namespace Tessel;

namespace {

// Records the name and body text of each notice it is registered for, in order of arrival. Start()
// makes a new one for every engine, so `got` covers the current start alone and `seen` must not be
// kept across starts.
struct Seen : View {
  COVE_TYPE_NAME(Seen)
  std::vector<std::pair<std::string, std::string>> got;
  void OnCreate() override {
    using namespace NotiConst;
    // A notice missing from this list is not recorded, so a test that waits for a new kind of
    // notice has to add it here first. Note that UPDATE_PROGRESS arrives under the name
    // "UpdateProcess".
    RegisterMessage(this, {UPDATE_CHECK, UPDATE_START, UPDATE_ASK, UPDATE_FINISH, UPDATE_FAILURE, EXTRACT_START,
                           EXTRACT_PROGRESS, EXTRACT_FINISH, THREAD_FAILURE, UPDATE_PROGRESS, UPDATE_DOWNLOAD});
  }
  void OnMessage(IMessage& m) override { got.emplace_back(m.Name(), BodyText(m.GetBody())); }
  // Both name and body must match exactly. HasName is for notices whose body varies or doesn't
  // matter.
  bool Has(const std::string& name, const std::string& body) const {
    for (auto& [n, b] : got)
      if (n == name && b == body) return true;
    return false;
  }
  bool HasName(const std::string& name) const {
    for (auto& [n, b] : got)
      if (n == name) return true;
    return false;
  }
};

// One content source, packed at a version.
void WriteSource(const fs::path& src, int version, const std::string& gameScript, const std::string& review = "",
                 const std::string& note = "") {
  // The folder is emptied first, so nothing from the version packed before can end up in this one.
  fs::remove_all(src);
  // The game version is fixed at "1000", which is why the server's files are requested below
  // "1000/" whatever the content version is. The "review" key is written just when an entry is
  // given.
  std::string packJson = "{\"version\": " + std::to_string(version) +
                         ", \"gameVersion\": \"1000\", \"buildVersion\": \"b1\"" +
                         (review.empty() ? "" : ", \"review\": [\"" + review + "\"]") + "}";
  WriteFile(src / "pack.json", packJson);
  WriteFile(src / "lua/Main.lua", "function Main() print('Main ran') end\n");
  WriteFile(src / "lua/Logic/Network.lua", "Network = {}\nfunction Network.Start() print('Network.Start ran') end\n");
  WriteFile(src / "lua/Logic/Account.lua", "Account = {}\n");
  // This script is what usually differs between versions. Main.lua stays the same, so one Lua
  // bundle changes between 1000 and 1001 while another remains identical, and the tests use both
  // kinds.
  WriteFile(src / "lua/Logic/Game.lua", gameScript);
  // By default the note holds "v1000" or "v1001", five bytes each. It is the loose file that most
  // fault tests aim at.
  WriteFile(src / "vrn_res/note.txt", note.empty() ? "v" + std::to_string(version) : note);
  fs::create_directories(src / "Resources");
  for (const char* t : {"UILoading", "BlackPanel", "Canvas", "GuiCamera", "EventSystem"})
    fs::copy_file(fs::path(COVE_SOURCE_DIR) / "content/demo/Resources" / (std::string(t) + ".json"),
                  src / "Resources" / (std::string(t) + ".json"));
}

// Sets up one complete installation per test: a package at version 1000, a server folder at 1001,
// and an empty place for the data directory. A test changes the server's folder or sets a fault,
// calls Start(), and steps frames with StepUntil() until a notice or a log line shows the outcome.
// Calling Start() again keeps the data directory and so plays the next launch of the game.
class UpdateDriver : public ::testing::Test {
 protected:
  // Static state is reset first because it outlives a test: the facade, the screen's shared values
  // and GameManager::initialize. The settings are loaded before the first Pack, which takes its
  // key from AppConst.
  UpdateDriver() {
    shell::RegisterComponentTypes();
    AppConst::LoadSettings();
    AppFacade::Shutdown();
    UILoading::ResetShared();
    GameManager::initialize = false;
    Pack(1000, "Game = {}\nfunction Game.OnInitOK() print('OnInitOK v1000') end\n", dir.path() / "v1000");
    Pack(1001, "Game = {}\nfunction Game.OnInitOK() print('OnInitOK v1001') end\n", dir.path() / "v1001");
    ServeFrom(dir.path() / "v1001/server");
    // The pattern captures the path without its leading slash, so fault handlers and request
    // counts use names such as "1000/files.txt".
    server.server().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    server.Start();
  }
  ~UpdateDriver() override {
    release = true;  // let stalled replies end before the server stops
    // The game goes before its engine, since it takes its frame hooks out of that engine when it
    // is destroyed.
    game_.reset();
    engine_.reset();
    AppFacade::Shutdown();
    // The address and the review flag are static and tests change them, so they are put back for
    // whichever test runs next.
    KvUtil::desktopUpdateUrl = Tessel::BuildSettings::DesktopServer();
    KvUtil::isTiShen = false;
  }

  void Pack(int version, const std::string& game, const fs::path& out, const std::string& review = "",
            const std::string& note = "") {
    // Every call rewrites the one shared source folder; the packed result in `out` is what lasts.
    // It has a "package" half for the client and a "server" half. A failing ASSERT returns from
    // this function only, so the test itself continues with a recorded failure.
    WriteSource(dir.path() / "src", version, game, review, note);
    pack::PackContentOptions o;
    o.key = AppConst::password;
    pack::PackContentReport report;
    std::string error;
    ASSERT_TRUE(pack::PackContent(dir.path() / "src", out, o, report, error)) << error;
  }

  // Runs on the server's handler threads. The fault and the root folder are copied under the lock,
  // so a test may swap either one while a request is being answered.
  void Serve(const httplib::Request& req, httplib::Response& res) {
    std::string path = req.matches[1];
    std::function<bool(const std::string&, httplib::Response&)> faultNow;
    fs::path root;
    {
      std::lock_guard lock(serverMutex);
      tokens.push_back(path + "?v=" + req.get_param_value("v"));
      // Requests are counted before the fault is consulted, so stalled and failed ones are
      // included in the counts that tests check.
      ++requests[path];
      faultNow = fault;
      root = serverRoot;
    }
    // A fault returns true when it has written the reply itself, and false to let the file be
    // served as usual.
    if (faultNow && faultNow(path, res)) return;  // outside the lock: a fault may stall
    fs::path file = root / path;
    if (!fs::is_regular_file(file)) {
      res.status = 404;
      return;
    }
    res.set_content(ReadFile(file), "application/octet-stream");
  }

  // The package folder as the phone's package file: every file under "assets/".
  std::string ZipPackage() {
    // Turns package/files.txt into the entry assets/files.txt, and so on for each file. Going
    // through generic_string keeps forward slashes in the entry names.
    engine::ArchiveWriter zip;
    const fs::path pkg = dir.path() / "v1000/package";
    for (auto& e : fs::recursive_directory_iterator(pkg))
      if (e.is_regular_file()) zip.Add("assets/" + fs::relative(e.path(), pkg).generic_string(), ReadFile(e.path()));
    std::string file = dir / "game.apk", error;
    EXPECT_TRUE(zip.WriteFile(file, &error)) << error;
    return file;
  }

  // A fresh engine on the same folders, as the next start of the game.
  void Start(const std::string& androidPackage = "") {
    // Takes the previous run apart in dependency order before building the next one. Files under
    // "data" are left alone, so a second call meets what the first one stored.
    game_.reset();
    engine_.reset();
    AppFacade::Shutdown();
    engine::EngineOptions o;
    o.platform.packageContentPath = (dir.path() / "v1000/package").string();
    o.platform.applicationDataPath = dir.str();
    // On the phone the package is one archive, so both paths name the file itself instead of a
    // folder.
    if (!androidPackage.empty()) {
      o.platform.name = "android";
      o.platform.applicationDataPath = androidPackage;
      o.platform.packageContentPath = androidPackage;
    }
    o.platform.dataDirectory = (dir.path() / "data").string() + "/";
    o.platform.persistentDataPath = (dir.path() / "persistent").string();
    engine_ = std::make_unique<engine::Engine>(o);
    // The recorder is in the scene before the shell starts, so it also catches the first notices
    // of the start.
    seen = engine_->scene().Create("seen")->AddComponent<Seen>();
    startOptions.updateServer = server.Url("/");
    game_ = shell::Start(*engine_, startOptions);
    // The new engine gets a new worker, which has to be given the manual clock again.
    clockSet = false;
  }

  // Each step is a frame and moves the worker's clock (watchdog, stall limits) by clockStep.
  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    // Two clocks are at work: the limit is in real seconds, while the worker sees clockStep per
    // frame. With a step of 200 ms a ten-second watchdog expires after 50 frames, with the default
    // of 16 ms after 625, which is why timeout tests raise the step.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      engine_->Step(0.016f);
      // The worker exists from the first frame on, before the first transfer of a first start.
      if (!clockSet)
        if (auto* tm = AppFacade::Instance().GetManager<ThreadManager>("ThreadManager")) {
          tm->SetClock(clock);
          clockSet = true;
        }
      // The condition is looked at after each frame and before the clock moves on, so a test sees
      // the state that frame left behind.
      if (done()) return true;
      clock->Advance(clockStep);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The server's state, shared with its handler threads.
  int Requested(const std::string& path) {
    // An unknown path reads as 0 and is not added to the map.
    std::lock_guard lock(serverMutex);
    auto it = requests.find(path);
    return it == requests.end() ? 0 : it->second;
  }
  std::map<std::string, int> RequestsSoFar() {
    std::lock_guard lock(serverMutex);
    return requests;
  }
  void ClearRequests() {
    // Resets the counts but not `tokens`, so Tokens() still lists requests from before the call.
    std::lock_guard lock(serverMutex);
    requests.clear();
  }
  void SetFault(std::function<bool(const std::string&, httplib::Response&)> f) {
    std::lock_guard lock(serverMutex);
    // Passing nullptr brings back normal service. A request that already copied the old fault
    // finishes with it.
    fault = std::move(f);
  }
  void ServeFrom(const fs::path& root) {
    std::lock_guard lock(serverMutex);
    serverRoot = root;
  }
  fs::path ServerRoot() {
    std::lock_guard lock(serverMutex);
    return serverRoot;
  }
  std::vector<std::string> Tokens(const std::string& path) {
    std::lock_guard lock(serverMutex);
    std::vector<std::string> out;
    // The "?" is part of the comparison, so a path that merely starts with the same characters
    // doesn't match.
    for (auto& t : tokens)
      if (t.rfind(path + "?", 0) == 0) out.push_back(t);
    return out;
  }
  // A reply that sends nothing more until the test ends (`first` bytes first).
  void Stall(httplib::Response& res, std::string first = "") {
    // The provider holds its handler thread until `release` is set and then returns false, which
    // ends the reply unfinished. The opening bytes are sent at offset 0 only, so they go out once.
    res.set_chunked_content_provider("text/plain", [this, first](size_t offset, httplib::DataSink& sink) {
      if (offset == 0 && !first.empty()) sink.write(first.data(), first.size());
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return false;
    });
  }
  // A reply that sends `body` a byte a second of the worker's clock (the frames move it).
  void Trickle(httplib::Response& res, std::string body) {
    // The byte at offset n is due n seconds after the start on the manual clock. With a clockStep
    // of 250 ms that is one byte every four frames. Setting `release` breaks the wait and aborts
    // the reply, so the server can stop.
    const auto start = clock->Now();
    res.set_content_provider(body.size(), "application/octet-stream",
                             [this, start, body](size_t offset, size_t, httplib::DataSink& sink) {
                               const auto due = start + std::chrono::seconds(offset);
                               while (clock->Now() < due && !release) clock->SleepFor(due - clock->Now());
                               return !release && sink.write(body.data() + offset, 1);
                             });
  }
  // Looks for the line printed by the packed Game script, whichever version runs. The log lasts
  // across starts, so a test that starts twice has to clear it in between, or this is true at
  // once.
  bool Started() { return capture.Contains("OnInitOK v"); }

  fs::path Data(const std::string& rel) const { return dir.path() / "data" / rel; }
  // A fresh data directory for the next start. The last start's transfers end on the
  // process's transfer thread after its engine is gone, removing their partial files as they
  // go: a removal that meets one vanishing is tried again.
  void RemoveData() {
    game_.reset();  // before its engine: it takes its frame hooks out of it
    engine_.reset();
    std::error_code ec;
    // The comma expression runs remove_all and then tests its error code, so the loop repeats
    // while removal fails, up to 1000 times. The ASSERT below reports an error that persists.
    for (int tries = 0; tries < 1000 && (fs::remove_all(dir.path() / "data", ec), ec); ++tries) {
    }
    ASSERT_FALSE(ec) << ec.message();
  }

  testing_support::TempDir dir;
  // Read by the handler threads and written by the test, hence atomic. Once true it stays true for
  // the rest of the test, so a stall set up afterwards would end at once.
  std::atomic<bool> release{false};
  std::mutex serverMutex;  // guards the four below
  fs::path serverRoot;
  std::map<std::string, int> requests;
  std::function<bool(const std::string&, httplib::Response&)> fault;
  std::vector<std::string> tokens;  // "path?v=token" of every request, in order
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  // How far the worker's clock moves per frame. Tests that wait for the watchdog or a stall limit
  // set it to 200 or 250 ms.
  std::chrono::milliseconds clockStep{16};
  bool clockSet = false;
  engine::LogCapture capture;
  std::unique_ptr<engine::Engine> engine_;
  // Kept between starts, so a setting such as fastUpdate applies to every later Start() of the
  // same test.
  shell::StartOptions startOptions;
  std::unique_ptr<shell::Game> game_;
  Seen* seen = nullptr;
  // Last, so it stops first: its handler threads read the members above.
  testing_support::LoopbackServer server;
};

// Follows a fresh install through both stages, unpacking 1000 from the package and updating to
// 1001 from the server, and then a second launch with nothing to do.
TEST_F(UpdateDriver, FirstStartUnpacksUpdatesAndStartsTheScripts) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); })) << "the scripts never started";
  EXPECT_TRUE(seen->Has("ExtractStart", "正在解包文件:>files.txt"));
  EXPECT_TRUE(seen->Has("ExtractFinish", "解包完成!!!"));
  EXPECT_TRUE(seen->HasName("ExtractProgress"));
  EXPECT_TRUE(seen->Has("UpdateCheck", ""));
  EXPECT_TRUE(seen->Has("UpdateFinish", ""));
  EXPECT_TRUE(capture.Contains("OnInitOK v1001")) << "the updated script runs";
  EXPECT_EQ(capture.Count("Update ended: "), 1u);
  EXPECT_TRUE(capture.Contains(" bytes, ")) << "files, bytes, time and result";
  EXPECT_TRUE(capture.Contains(" s, OK"));
  EXPECT_TRUE(capture.Contains("Network.Start ran"));
  // Content version first, then the game version that names the server's folder.
  EXPECT_EQ(ReadFile(Data("version.txt")), "1001|1000");
  // The stored manifest is the server's text byte for byte. It is what the next comparison treats
  // as the installed state.
  EXPECT_EQ(ReadFile(Data("files.txt")), ReadFile(ServerRoot() / "1000/files.txt"));
  EXPECT_EQ(ReadFile(Data("vrn_res/note.txt")), "v1001");
  EXPECT_TRUE(GameManager::initialize);

  // The next start finds nothing to fetch.
  ClearRequests();
  // Without this the first run's "OnInitOK v" line would satisfy Started() before the second run
  // did anything.
  capture.Clear();
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  // "NOT" means there was nothing to update; an empty body, as in the first start, means an update
  // was completed.
  EXPECT_TRUE(seen->Has("UpdateFinish", "NOT"));
  EXPECT_FALSE(seen->HasName("ExtractStart"));
  // Equal version numbers end the check at version.txt, so the manifest isn't even requested.
  EXPECT_EQ(Requested("1000/files.txt"), 0);
}

// The start-up list on "GameManager", in its order, with the panel factory the shell adds
// after the UI manager; its panels go to the UI's normal layer root.
TEST_F(UpdateDriver, StartUpAddsItsPartsInOrderAndPanelsGoToTheNormalLayer) {
  Start();
  // The loading screen and the black frame share the one set of layer roots: the widgets
  // that place themselves under the fixed root make no second set above the first.
  engine_->Step(0.016f);
  auto* ui = AppFacade::Instance().GetManager<Tessel::UIManager>("UIManager");
  ASSERT_TRUE(ui && UILoading::HasInstance());
  EXPECT_EQ(ui->getRoot()->childCount(), 3);
  EXPECT_EQ(UILoading::Instance()->transform()->parent(), ui->getSubRoot("UIFixedRoot"));
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  // Asks again from the scripts' side, since they reach the same root through LuaHelper. GetChild
  // counts from 0 while the Lua table counts from 1. The result is a global so that C++ can read
  // it by name.
  ASSERT_TRUE(Tessel::LuaManager::Instance()->state()->DoString(R"lua(
    local root, names = LuaHelper.GetUIManager():getRoot(), {}
    for i = 0, root.childCount - 1 do names[#names + 1] = root:GetChild(i).sceneObject.name end
    canvasChildren = table.concat(names, " ")
  )lua"));
  EXPECT_EQ(testing_support::GlobalText(Tessel::LuaManager::Instance()->state()->L(), "canvasChildren"),
            "UINormalRoot UIFixedRoot UIPopupRoot");
  // The order is part of the check: a part that is added earlier or later than listed fails the
  // comparison, even if all are present.
  const std::vector<std::string> listed = {"LuaManager",
                                           "SoundManager",
                                           "NetworkManager",
                                           "SDKManager",
                                           "ResourceManager",
                                           "ThreadManager",
                                           "ObjectPoolManager",
                                           "KvAssetbundleLoad",
                                           "UIManager",
                                           "PanelManager",
                                           "AutoDownloadAssetBundle",
                                           "AppView",
                                           "KvInputMgr",
                                           "KvTimerManager",
                                           "SceneManager",
                                           "GameManager"};
  std::vector<std::string> order;
  // Components that are not listed are skipped, so an additional one doesn't break the test, while
  // a missing, doubled or moved one does.
  for (auto& c : engine_->scene().Find("GameManager")->components())
    if (std::find(listed.begin(), listed.end(), c->TypeName()) != listed.end()) order.emplace_back(c->TypeName());
  EXPECT_EQ(order, listed);
  auto* panels = AppFacade::Instance().GetManager<Tessel::PanelManager>("PanelManager");
  ASSERT_TRUE(panels && ui->UINormalRoot);
  EXPECT_EQ(panels->Parent(), ui->UINormalRoot.Get());
}

// Starts from an archive instead of a folder and checks that unpacking counts its files without
// gaps.
TEST_F(UpdateDriver, AndroidUnpacksFromThePackageThroughWebRequests) {
  Start(ZipPackage());
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  std::vector<std::string> progress;
  for (auto& [n, b] : seen->got)
    if (n == "ExtractProgress") progress.push_back(b);
  ASSERT_FALSE(progress.empty());
  // Progress bodies are "done,total". The total is taken from the last one, then the first must be
  // "1,total", the last "total,total", and the number of notices must equal the total: one notice
  // per file.
  const std::string total = progress.back().substr(progress.back().find(',') + 1);
  EXPECT_EQ(progress.front(), "1," + total);
  EXPECT_EQ(progress.back(), total + "," + total);
  EXPECT_EQ(std::to_string(progress.size()), total);
  EXPECT_TRUE(fs::exists(Data("lua/lua.assetbundle")));
  EXPECT_EQ(ReadFile(Data("buildversion.txt")), "b1");
  // (On a phone the content server's address comes from the SDK, not from this test's server.)
  EXPECT_TRUE(capture.Contains("Main ran"));
}

// The key state is static, so the test ends with the key released and leaves nothing pressed for
// later tests.
TEST_F(UpdateDriver, BackKeyReleaseCallsTheScriptsUIExit) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  auto* lua = AppFacade::Instance().GetManager<LuaManager>("LuaScriptMgr");
  ASSERT_NE(lua, nullptr);
  // Replaces the script function that the shell calls, so that a call shows up in the log.
  ASSERT_TRUE(lua->state()->DoString("UIManager.OnExit = function() print('OnExit called') end"));
  engine::Input::SetKey(engine::KeyCode::Escape, true);
  engine_->Step(0.016f);
  EXPECT_FALSE(capture.Contains("OnExit called")) << "on release, not on press";
  engine::Input::SetKey(engine::KeyCode::Escape, false);
  engine_->Step(0.016f);
  EXPECT_EQ(capture.Count("OnExit called"), 1u);
}

TEST_F(UpdateDriver, UnreachableServerEntersWithLocalContent) {
  Start();
  // Set after Start(), which is handed the loopback server's address, and before the first frame
  // is stepped, so the version request goes to a port where nothing answers.
  KvUtil::desktopUpdateUrl = "http://127.0.0.1:1/";
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  // An empty failure body is the case where the game goes on with what it has. "Md5Error", "Timed
  // out" and "Error" lead to a dialog instead.
  EXPECT_TRUE(seen->Has("UpdateFailure", ""));
  EXPECT_TRUE(capture.Contains("OnInitOK v1000"));
  EXPECT_EQ(ReadFile(Data("version.txt")), "1000|1000");
  // The text stops at "?v=" because the token after it changes with the time.
  EXPECT_EQ(capture.Count("Content server unreachable: version.txt http://127.0.0.1:1/version.txt?v="), 1u)
      << "one line that names the server and the cause";
}

// Holds first the version request and then the manifest request, each on a fresh data directory,
// and expects the local content to start both times.
TEST_F(UpdateDriver, ManifestRequestsThatNeverAnswerTimeOutAsRequestErrors) {
  // The server accepts and then holds the connection without a byte.
  clockStep = std::chrono::milliseconds(200);
  for (const char* held : {"version.txt", "1000/files.txt"}) {
    SCOPED_TRACE(held);
    RemoveData();
    capture.Clear();
    SetFault([&, held](const std::string& p, httplib::Response& res) {
      if (p != held) return false;
      Stall(res);
      return true;
    });
    Start();
    ASSERT_TRUE(StepUntil([&] { return Started(); }, 30)) << "the loading screen is never held for ever";
    EXPECT_TRUE(seen->Has("UpdateFailure", ""));
    EXPECT_TRUE(capture.Contains("OnInitOK v1000")) << "the local content starts";
    // The log names the manifest without its folder, so "1000/files.txt" has to be looked for as
    // "files.txt".
    EXPECT_TRUE(
        capture.Contains(std::string("Content server unreachable: ") + (held[0] == 'v' ? "version.txt" : "files.txt")));
    // At 200 ms a frame the ten seconds pass in about 50 frames, well inside the 30 real seconds
    // allowed above.
    EXPECT_TRUE(capture.Contains("no data received for 10 seconds"));
  }
}

// A server that trickles (a byte a second: every stall limit and the watchdog see bytes)
// fails the request at its rate floor, with the cause logged: the manifests' failure enters
// with the local content, a file's is the retry dialog.
TEST_F(UpdateDriver, TrickledRepliesFailAtTheRateFloor) {
  const struct {
    const char* path;
    const char* notice;  // the UpdateFailure text
    const char* logged;
  } cases[] = {
      {"version.txt", "", "Content server unreachable: version.txt "},
      {"1000/files.txt", "", "Content server unreachable: files.txt "},
      {"1000/lua/lua_logic.assetbundle", "Md5Error", "lua_logic.assetbundle?v="},
  };
  clockStep = std::chrono::milliseconds(250);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    RemoveData();
    capture.Clear();
    // version.txt with review entries, long enough to outlast the floor's window.
    std::string version = "1001|1000";
    // Forty entries bring the text to 559 bytes, which at a byte a second would take 559 seconds
    // of the worker's clock. The plain "1001|1000" would be complete after nine bytes, before any
    // limit could apply.
    for (int i = 0; i < 40; ++i) version += "|channel_" + std::to_string(i) + ":b1";
    const std::string body = c.path[0] == 'v' ? version : ReadFile(ServerRoot() / c.path);
    // The body is captured by value because the handler threads use it after this statement,
    // outside the loop's own control.
    SetFault([&, body](const std::string& p, httplib::Response& res) {
      if (p != c.path) return false;
      Trickle(res, body);
      return true;
    });
    Start();
    // Waits for either outcome, so a case that wrongly starts the game fails on the checks below
    // and doesn't use up the full minute.
    ASSERT_TRUE(StepUntil([&] { return seen->HasName("UpdateFailure") || Started(); }, 60));
    EXPECT_TRUE(seen->Has("UpdateFailure", c.notice));
    EXPECT_TRUE(capture.Contains(c.logged)) << c.logged;
    EXPECT_TRUE(capture.Contains("timed out: fewer than 1024 bytes a second for "));
    // An empty notice marks the two manifest cases, where the game goes on by itself. For the
    // bundle it stays at the dialog and waits for the player.
    if (c.notice[0] == '\0') {
      ASSERT_TRUE(StepUntil([&] { return Started(); }));
      EXPECT_TRUE(capture.Contains("OnInitOK v1000")) << "the local content starts";
    } else {
      ASSERT_NE(UILoading::Instance(), nullptr);
      EXPECT_TRUE(UILoading::Instance()->RetryShown()) << "the player is offered a retry";
    }
  }
}

// A server that compresses its replies unasked (some caches do): the update reads them as
// sent and goes on.
TEST_F(UpdateDriver, UnaskedCompressedRepliesAreRead) {
  SetFault([&](const std::string& p, httplib::Response& res) {
    const fs::path file = ServerRoot() / p;
    // Returning false for an unknown path lets Serve answer it with its usual 404.
    if (!fs::is_regular_file(file)) return false;
    // Uses both encodings in one run: gzip for the version and deflate for the manifest and the
    // files. File checks then have to work on the decoded bytes, or each MD5 would differ.
    const std::string encoding = p == "version.txt" ? "gzip" : "deflate";
    res.set_header("Content-Encoding", encoding);
    res.set_content(testing_support::Compressed(ReadFile(file), encoding), "text/plain");
    return true;
  });
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_TRUE(capture.Contains("OnInitOK v1001")) << "updated";
  EXPECT_EQ(ReadFile(Data("version.txt")), "1001|1000");
  EXPECT_EQ(ReadFile(Data("files.txt")), ReadFile(ServerRoot() / "1000/files.txt"));
}

// Damages the same small file in four ways and expects the same outcome: the failure notice, the
// old version kept, no damaged file in place, and the retry dialog. Each case starts from a new
// data directory.
TEST_F(UpdateDriver, CorruptedOrMissingFileIsAnMd5ErrorAndKeepsTheOldManifest) {
  struct Case {
    const char* what;
    const char* cause;
    std::function<bool(const std::string&, httplib::Response&)> fault;
  };
  for (const Case& c : {Case{"corrupted byte", "the manifest says",
                             [&](const std::string&p, httplib::Response&res) {
                               if (p != "1000/vrn_res/note.txt") return false;
                               // "X1001" is as long as the real "v1001", so the size can't give it
                               // away and the MD5 has to.
                               res.set_content("X1001", "text/plain");
                               return true;
                             }},
                        Case{"404", "failed: HTTP 404",
                             [&](const std::string&p, httplib::Response&res) {
                               if (p != "1000/vrn_res/note.txt") return false;
                               res.status = 404;
                               return true;
                             }},
                        Case{"500", "failed: HTTP 500",
                             [&](const std::string&p, httplib::Response&res) {
                               if (p != "1000/vrn_res/note.txt") return false;
                               res.status = 500;
                               return true;
                             }},
                        Case{"body cut short", "vrn_res/note.txt?v=", [&](const std::string&p, httplib::Response&res) {
                               if (p != "1000/vrn_res/note.txt") return false;
                               // Announces five bytes, sends two and then returns false, which
                               // drops the connection before the announced length is reached.
                               res.set_content_provider(5, "text/plain",
                                                        [](size_t offset, size_t, httplib::DataSink& sink) {
                                                          if (offset == 0) sink.write("v1", 2);
                                                          return offset == 0;  // then the connection drops
                                                        });
                               return true;
                             }}}) {
    SCOPED_TRACE(c.what);
    RemoveData();
    capture.Clear();
    SetFault(c.fault);
    Start();
    ASSERT_TRUE(StepUntil([&] { return seen->HasName("UpdateFailure"); }));
    EXPECT_TRUE(seen->Has("UpdateFailure", "Md5Error"));
    EXPECT_EQ(ReadFile(Data("version.txt")), "1000|1000") << "nothing stored after a failed file";
    // The package's old copy was deleted when the file was queued, and the bad download wasn't
    // moved in, so nothing is left at that path.
    EXPECT_FALSE(fs::exists(Data("vrn_res/note.txt"))) << "a file that failed its check is not where the game reads";
    EXPECT_TRUE(capture.Contains(c.cause)) << "the cause is logged: " << c.cause;
    EXPECT_TRUE(capture.Contains(" s, Md5Error")) << "the summary line";
    ASSERT_NE(UILoading::Instance(), nullptr);
    EXPECT_TRUE(UILoading::Instance()->DialogShown()) << "the player is offered a retry";
    EXPECT_TRUE(UILoading::Instance()->RetryShown());
  }
  // The retry fetches what is still wrong and finishes.
  SetFault(nullptr);
  ClearRequests();
  // Continues from the last case of the loop, whose engine and dialog are still alive. The fault
  // has been removed, so this attempt can succeed.
  UILoading::Instance()->PressRetry();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_EQ(ReadFile(Data("vrn_res/note.txt")), "v1001");
  EXPECT_EQ(Requested("1000/vrn_res/note.txt"), 1);
  // The bundle was fetched in the failed run, and its content on disk now matches the server's
  // MD5, so the comparison counts it as current although the stored manifest is still the old one.
  EXPECT_EQ(Requested("1000/lua/lua_logic.assetbundle"), 0) << "verified files are not fetched again";
}

// A data-directory file that does not open is checked against the stored files.txt when it
// fails: a file the package shipped unchanged is taken from the package; one the update had
// fetched is removed with its stored line, the package's copy serves this start, and the
// next start's update check fetches it again.
TEST_F(UpdateDriver, ABrokenDataFileIsMendedFromThePackageOrFetchedAgain) {
  // The first start brings everything to version 1001. The damage is done afterwards, so the
  // second start finds an up-to-date version number and has no reason to download.
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  const std::string unchanged = "lua/lua.assetbundle", updated = "lua/lua_logic.assetbundle";
  // Asserts what the rest depends on: one bundle is identical in package and update, the other
  // differs. If the packer arranged the scripts otherwise, the test would stop here with a clear
  // cause.
  ASSERT_EQ(ReadFile(Data(unchanged)), ReadFile(dir.path() / "v1000/package" / unchanged));
  ASSERT_NE(ReadFile(Data(updated)), ReadFile(dir.path() / "v1000/package" / updated));
  const std::string good = ReadFile(Data(updated));

  WriteFile(Data(unchanged), "not a zip archive");
  // Half of an archive is still a file that exists, so its presence alone can't reveal the damage;
  // opening it does.
  WriteFile(Data(updated), good.substr(0, good.size() / 2));  // cut short
  capture.Clear();
  ClearRequests();
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_TRUE(capture.Contains("Main ran")) << "the mended Main bundle";
  EXPECT_TRUE(capture.Contains("OnInitOK v1000")) << "the package's older copy serves meanwhile";
  EXPECT_TRUE(capture.Contains(Data(unchanged).string() + " does not open and its md5 "));
  EXPECT_TRUE(capture.Contains("replaced with the package's copy"));
  // Package copy and stored manifest agree for this bundle, so copying it back restores the right
  // content without using the network.
  EXPECT_EQ(ReadFile(Data(unchanged)), ReadFile(dir.path() / "v1000/package" / unchanged));
  EXPECT_TRUE(capture.Contains("removed, to be fetched again at the next update check"));
  EXPECT_FALSE(fs::exists(Data(updated)));
  // Removing the stored line is what lets the next check see the file as missing. With the line
  // left in, name and MD5 would match the server's and the file would count as current.
  EXPECT_FALSE(UpdateManifest::Load(Data("files.txt")).Find(updated));

  capture.Clear();
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_TRUE(capture.Contains("OnInitOK v1001")) << "fetched again";
  EXPECT_EQ(ReadFile(Data(updated)), good);
  // The counts were cleared before the damaged start, so this one request covers both starts: none
  // during the first, one in the second.
  EXPECT_EQ(Requested("1000/" + updated), 1);
  EXPECT_EQ(ReadFile(Data("files.txt")), ReadFile(ServerRoot() / "1000/files.txt"));
}

TEST_F(UpdateDriver, NamesThatNeedEscapingArriveThroughThePackerAndTheDevServer) {
  // Space, "#", "%" and "?" have a meaning of their own in a URL and the Chinese name needs
  // encoding, so an unescaped request would ask for another path or be cut short.
  const std::vector<std::string> names = {"vrn_res/a b.txt", "vrn_res/x#1.txt", "vrn_res/100%.txt",
                                          "vrn_res/中文 名/角色?.txt"};
  const fs::path src = dir.path() / "src";
  // Pack() can't be used here because it rewrites the source folder and would drop the added
  // files. The source is written first, extended, and then packed directly.
  WriteSource(src, 1001, "Game = {}\nfunction Game.OnInitOK() print('OnInitOK v1001') end\n");
  for (auto& n : names) WriteFile(src / n, "content of " + n);
  pack::PackContentOptions o;
  o.key = AppConst::password;
  pack::PackContentReport report;
  std::string error;
  ASSERT_TRUE(pack::PackContent(src, dir.path() / "odd", o, report, error)) << error;
  // Serves through the real development server instead of the fixture's handler, so that its
  // decoding of the names is tested as well.
  serve::DevServer dev({.root = dir.path() / "odd/server", .accessLog = false});
  dev.Start();
  Start();
  KvUtil::desktopUpdateUrl = dev.BaseUrl();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_TRUE(seen->Has("UpdateFinish", ""));
  for (auto& n : names) EXPECT_EQ(ReadFile(Data(n)), "content of " + n) << n;
}

TEST_F(UpdateDriver, ReinstalledPackageWipesTheDataDirectory) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  WriteFile(Data("leftover.bin"), "x");
  // The data directory remembers build "b1" from the first start. A package that now says "b2"
  // counts as a new installation, so old data is thrown away and unpacked again.
  WriteFile(dir.path() / "v1000/package/buildversion.txt", "b2");
  capture.Clear();
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_TRUE(seen->HasName("ExtractStart"));
  // The file belongs to no manifest, so its disappearance shows that the whole directory was
  // emptied and not just the known files replaced.
  EXPECT_FALSE(fs::exists(Data("leftover.bin")));
  EXPECT_EQ(ReadFile(Data("buildversion.txt")), "b2");
}

// A data directory the shell did not make (a mistyped --data) is never emptied.
TEST_F(UpdateDriver, UnmarkedDataDirectoryWithFilesIsRefusedNotWiped) {
  WriteFile(Data("notes.txt"), "someone's work");
  Start();
  // Expects no start within one real second. A refused directory stops the launch before
  // unpacking, as the missing ExtractStart confirms below.
  EXPECT_FALSE(StepUntil([&] { return Started(); }, 1));
  EXPECT_TRUE(capture.Contains("refusing to empty the data directory " + Data("").string()));
  EXPECT_EQ(ReadFile(Data("notes.txt")), "someone's work");
  EXPECT_FALSE(seen->HasName("ExtractStart"));

  fs::remove(Data("notes.txt"));  // empty now: unpacked into and marked, then wiped when reinstalled
  capture.Clear();
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  // This marker is what separates a directory the shell made from one that merely exists. It is
  // written when an empty directory is unpacked into, and it permits the wipe further down.
  EXPECT_TRUE(fs::is_regular_file(Data(".cove-data")));
  // The same reinstall as before, now on a marked directory: the stray file is removed, where the
  // unmarked directory was refused.
  WriteFile(dir.path() / "v1000/package/buildversion.txt", "b2");
  WriteFile(Data("leftover.bin"), "x");
  capture.Clear();
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_FALSE(fs::exists(Data("leftover.bin")));
}

TEST_F(UpdateDriver, ReviewBuildSkipsTheUpdateAndHidesTheBar) {
  Start();
  // The review entry joins this client's own channel with "b1", the build version packed into the
  // sources. Start() has been called, but no frame has run yet, so the check will meet the new
  // server folder.
  Pack(1001, "Game = {}\nfunction Game.OnInitOK() print('OnInitOK v1001') end\n", dir.path() / "review",
       KvUtil::GetSubChannel() + ":b1");
  ServeFrom(dir.path() / "review/server");
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  EXPECT_TRUE(seen->Has("UpdateCheck", ""));
  EXPECT_TRUE(seen->Has("UpdateFinish", "NOT"));
  // The flag is static and other code can read it after the check; the fixture's destructor sets
  // it back to false.
  EXPECT_TRUE(KvUtil::isTiShen);
  // The server holds 1001, yet the packaged 1000 runs: a build under review finishes as if it were
  // current.
  EXPECT_TRUE(capture.Contains("OnInitOK v1000"));
  EXPECT_FALSE(seen->HasName("UpdateStart"));
}

TEST_F(UpdateDriver, MoreThanTenMegabytesAsksFirst) {
  // The sizes in the manifest decide; the files themselves stay small.
  // 2: the confirmation comes from a script (a game's own dialog) instead of the button.
  for (int64_t extra : {0, 1, 2}) {
    SCOPED_TRACE(extra);
    std::string manifest = ReadFile(dir.path() / "v1001/server/1000/files.txt");
    std::string big = "vrn_res/big.bin|d41d8cd98f00b204e9800998ecf8427e|" + std::to_string(10 * 1048576 + extra) +
                      "|vrn_res/big.bin\n";
    fs::create_directories(dir.path() / "big/server/1000");
    fs::copy(dir.path() / "v1001/server", dir.path() / "big/server",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Every other line is current after unpacking except the changed ones; keep just this one.
    WriteFile(dir.path() / "big/server/1000/files.txt", big);
    // The served file is tiny, whatever its line claims. The test ends once UpdateStart arrives,
    // so the transfer itself isn't part of the check.
    WriteFile(dir.path() / "big/server/1000/vrn_res/big.bin", "");
    ServeFrom(dir.path() / "big/server");
    RemoveData();
    Start();
    // Waits for whichever notice comes first, so a wrong decision fails on the next line and not
    // by running out of time.
    ASSERT_TRUE(StepUntil([&] { return seen->HasName("UpdateAsk") || seen->HasName("UpdateStart"); }));
    EXPECT_EQ(seen->HasName("UpdateAsk"), extra > 0);
    if (extra > 0) {
      EXPECT_TRUE(UILoading::Instance()->ConfirmShown());
      if (extra == 1) {
        UILoading::Instance()->PressConfirm();
      } else {
        auto* lua = AppFacade::Instance().GetManager<LuaManager>("LuaScriptMgr");
        ASSERT_NE(lua, nullptr);
        // Reaches the same driver as the button does, by its scene object and component name, so a
        // game can supply its own dialog.
        ASSERT_TRUE(lua->state()->DoString("SceneObject.Find('GameManager'):GetComponent('GameManager'):GotoUpdate()"));
      }
      ASSERT_TRUE(StepUntil([&] { return seen->HasName("UpdateStart"); }));
    }
  }
}

TEST_F(UpdateDriver, StalledTransferIsRetriedWithTheSameUrlAndToken) {
  // The first transfer stalls after two bytes; the watchdog's ThreadFailure brings a retry.
  clockStep = std::chrono::milliseconds(200);
  // Counted on the handler threads, hence atomic.
  std::atomic<int> served{0};
  SetFault([&](const std::string& p, httplib::Response& res) {
    // The path is tested first, so other files don't raise the counter. The first request for the
    // note sees 0 and is stalled; the second sees 1 and gets the real file.
    if (p != "1000/vrn_res/note.txt" || served++ > 0) return false;
    Stall(res, "v1");
    return true;
  });
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }, 30));
  EXPECT_TRUE(seen->Has("ThreadFailure", "Error"));
  EXPECT_FALSE(seen->HasName("UpdateFailure")) << "the watchdog, not the client's limit, ended the first transfer";
  EXPECT_EQ(capture.Count("下载失败，重新下载"), 1u);
  auto tries = Tokens("1000/vrn_res/note.txt");
  // Two requests in total: the stalled one and one retry.
  ASSERT_EQ(tries.size(), 2u);
  // The token belongs to the update and is not made anew for a retry. Were it different, the
  // comparison of the full "path?v=token" texts would fail.
  EXPECT_EQ(tries[0], tries[1]) << "same URL, same token";
  EXPECT_EQ(ReadFile(Data("vrn_res/note.txt")), "v1001");
}

// Stalls the note on every attempt, so the retries run out. At 250 ms a frame each ten-second
// watchdog takes about 40 frames.
TEST_F(UpdateDriver, FourStalledRetriesEndInTimedOut) {
  clockStep = std::chrono::milliseconds(250);
  SetFault([&](const std::string& p, httplib::Response& res) {
    if (p != "1000/vrn_res/note.txt") return false;
    Stall(res);
    return true;
  });
  Start();
  ASSERT_TRUE(StepUntil([&] { return seen->HasName("UpdateFailure"); }, 60));
  EXPECT_TRUE(seen->Has("UpdateFailure", "Timed out"));
  // The retry line and the watchdog's line must both appear four times, so no retry was caused by
  // something else, such as the client's own time limit.
  EXPECT_EQ(capture.Count("下载失败，重新下载"), 4u);
  EXPECT_EQ(capture.Count("计时器过期"), 4u) << "each failure came from the watchdog";
  EXPECT_TRUE(capture.Contains(" s, Timed out"));
}

// The fast update says what the one-at-a-time update says, in the same order: the notices
// (progress without its speed, one per file) and the fixed log lines of every file.
TEST_F(UpdateDriver, FastUpdateSendsTheSameNoticesInTheSameOrder) {
  // More files than fit in flight at once.
  std::string manifest = ReadFile(serverRoot / "1000/files.txt");
  // Sizes run from 100 to 55100 bytes in steps of 5000, each file filled with its own letter.
  // Transfers of unequal length may complete out of order when run side by side, which is just
  // what must not show in the notices.
  for (int i = 0; i < 12; ++i) {
    const std::string name = "vrn_res/extra_" + std::to_string(i) + ".txt";
    const std::string body(100 + i * 5000, static_cast<char>('a' + i));
    WriteFile(serverRoot / "1000" / name, body);
    manifest += name + "|" + engine::Md5Hex(body) + "|" + std::to_string(body.size()) + "|" + name + "\n";
  }
  WriteFile(serverRoot / "1000/files.txt", manifest);
  // Runs one complete update from an empty data directory and returns what was said: the notices
  // first, then the chosen log lines. Order is therefore compared within each of the two groups,
  // not between them.
  auto run = [&](bool fast) {
    startOptions.fastUpdate = fast;
    RemoveData();
    capture.Clear();
    Start();
    EXPECT_TRUE(StepUntil([&] { return Started(); }));
    std::vector<std::string> said;
    std::string lastProgressFile;
    for (auto& [name, body] : seen->got) {
      if (name == "UpdateProcess") {
        // "kb|file|speed": the speed varies, and the chunks of a file differ between runs.
        auto fields = SplitFields(body, '|');
        // Several progress notices in a row for one file shrink to the last, which carries its
        // final amount. How many there are depends on how the bytes happened to arrive.
        if (!said.empty() && lastProgressFile == fields[1]) said.pop_back();
        lastProgressFile = fields[1];
        said.push_back(name + " " + fields[0] + "|" + fields[1]);
        continue;
      }
      // Any other notice ends the run of progress notices. Without this, a later progress notice
      // for the same file would remove the wrong entry from the list.
      lastProgressFile.clear();
      said.push_back(name + " " + body);
    }
    for (auto& line : capture.Lines()) {
      for (const char* fixed : {"准备下载", "开始下载:", "NotiConst.UPDATE_DOWNLOAD:", "下载文件："})
        if (line.text.rfind(fixed, 0) == 0) {
          // The URL's "?v=" time token is the clock's second: two runs may straddle one.
          std::string text = line.text;
          // Cuts the text from "?v=" on, leaving the URL up to the file name to be compared.
          if (auto token = text.find("?v="); token != std::string::npos) text.erase(token);
          said.push_back(text);
        }
    }
    return said;
  };
  const auto oneAtATime = run(false);
  const auto fast = run(true);
  EXPECT_EQ(fast, oneAtATime);
  // The twelve added files plus at least the note, which also changed. This guards against two
  // runs that are equal because both fetched too little.
  EXPECT_GE(std::count_if(fast.begin(), fast.end(), [](auto& l) { return l.rfind("下载文件：", 0) == 0; }), 13);
  // For i = 11 the body is 55100 bytes of 'l', the twelfth letter: the largest file arrived
  // complete.
  EXPECT_EQ(ReadFile(Data("vrn_res/extra_11.txt")), std::string(100 + 11 * 5000, 'l'));
}

TEST_F(UpdateDriver, FastUpdateNeverPutsAFileThatFailsItsCheckInPlace) {
  SetFault([](const std::string& p, httplib::Response& res) {
    if (p != "1000/vrn_res/note.txt") return false;
    // The same length as the true content again, so the refusal has to come from the digest of the
    // body.
    res.set_content("X1001", "text/plain");
    return true;
  });
  startOptions.fastUpdate = true;
  Start();
  const bool failed = StepUntil([&] { return seen->HasName("UpdateFailure"); });
  ASSERT_TRUE(failed);
  EXPECT_TRUE(seen->Has("UpdateFailure", "Md5Error"));
  // Neither the bad body nor the old copy is there: the fast path checks a file before moving it
  // to its final name, just as the other path does.
  EXPECT_FALSE(fs::exists(Data("vrn_res/note.txt")));
  EXPECT_TRUE(capture.Contains("failed: MD5 of the body is "));
  EXPECT_EQ(ReadFile(Data("version.txt")), "1000|1000");
}

TEST_F(UpdateDriver, NewerVersionWithNothingChangedStoresTheVersion) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  // Same manifest, a newer number.
  fs::create_directories(dir.path() / "same/server");
  fs::copy(dir.path() / "v1001/server", dir.path() / "same/server", fs::copy_options::recursive);
  // Only the number rises; manifest and files are those already installed.
  WriteFile(dir.path() / "same/server/version.txt", "1002|1000");
  ServeFrom(dir.path() / "same/server");
  // Left by runs killed mid-transfer; and two that are not such temporaries.
  const std::string self = std::to_string(getpid());
  // The names follow the pattern ".part-<number>-<number>", with a first number that is not this
  // process's id. They lie in different folders, so the search has to cover the whole tree.
  for (const char* stale : {"vrn_res/note.txt.part-999999-0", "lua/lua.assetbundle.part-12-7", "x.part-1-2"})
    WriteFile(Data(stale), "partial");
  // The first has a letter where the number belongs, so it may be an ordinary file. The second
  // carries the id of the running process.
  for (std::string keep : {std::string("vrn_res/a.part-b-1"), "vrn_res/mine.part-" + self + "-3"})
    WriteFile(Data(keep), "keep");
  capture.Clear();
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  for (const char* stale : {"vrn_res/note.txt.part-999999-0", "lua/lua.assetbundle.part-12-7", "x.part-1-2"})
    EXPECT_FALSE(fs::exists(Data(stale))) << stale;
  EXPECT_TRUE(fs::exists(Data("vrn_res/a.part-b-1")));
  EXPECT_TRUE(fs::exists(Data("vrn_res/mine.part-" + self + "-3"))) << "this process's own may be in flight";
  EXPECT_TRUE(capture.Contains("Removed 3 unfinished download(s) of an earlier run"));
  // "0|0" stands for no files and no bytes. The update still runs to its end, since otherwise 1002
  // would not be stored and each start would repeat the comparison.
  EXPECT_TRUE(seen->Has("UpdateStart", "0|0"));
  EXPECT_TRUE(seen->Has("UpdateFinish", ""));
  EXPECT_EQ(ReadFile(Data("version.txt")), "1002|1000");
}

// A manifest too long for one frame is compared beside the frame loop: the same notices in the
// same order, what changed fetched, and a bad line still reported as the update check's error.
TEST_F(UpdateDriver, LongManifestsAreComparedBesideTheFrames) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  const std::string stored = ReadFile(Data("files.txt"));
  std::string known;  // 6,000 lines every copy lists: current by name and MD5, no file needed
  // The lines add up to 327,780 bytes, above the 262,144 asserted next. The assertion keeps the
  // test from quietly dropping back to the short path if the lines are ever made shorter.
  for (int i = 0; i < 6000; ++i)
    known += "pad/f" + std::to_string(i) + "|" + std::string(32, 'a') + "|1|pad/f" + std::to_string(i) + "\n";
  ASSERT_GT(known.size(), 256u << 10);
  // The stored copy lists the same 6,000 lines, so they count as current although no such files
  // exist on disk.
  WriteFile(Data("files.txt"), stored + known);
  struct Case {
    const char* what;
    std::string extra;  // after the known lines on the server
    bool checked;       // else the update check fails with the line's cause
  };
  for (const Case& c : {Case{"one changed file", "", true}, Case{"a path leaving the data directory",
                                                                 "x|" + std::string(32, 'b') + "|1|../out\n", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path() / "long");
    fs::copy(dir.path() / "v1001/server", dir.path() / "long", fs::copy_options::recursive);
    WriteFile(dir.path() / "long/version.txt", "1002|1000");
    WriteFile(dir.path() / "long/1000/vrn_res/note.txt", "v1002");
    std::string server = ReadFile(dir.path() / "long/1000/files.txt");
    const std::string oldMd5 = engine::Md5Hex("v1001"), newMd5 = engine::Md5Hex("v1002");
    // Swaps the note's MD5 inside the manifest text. The size may stay as it is, because "v1001"
    // and "v1002" are both five bytes long.
    server.replace(server.find(oldMd5), oldMd5.size(), newMd5);
    WriteFile(dir.path() / "long/1000/files.txt", server + known + c.extra);
    ServeFrom(dir.path() / "long");
    capture.Clear();
    Start();
    // Both cases reach the scripts: one after an update, the other with the content already there.
    ASSERT_TRUE(StepUntil([&] { return Started(); }));
    if (c.checked) {
      std::vector<std::string> order;
      for (auto& [name, body] : seen->got)
        if (name == "UpdateCheck" || name == "UpdateStart" || name == "UpdateFinish")
          order.push_back(name + " " + body);
      // One file of five bytes. The 6,000 padding lines contribute nothing to either number, and
      // the three notices keep the order they have with a short manifest.
      EXPECT_EQ(order, (std::vector<std::string>{"UpdateCheck ", "UpdateStart 1|5", "UpdateFinish "}));
      EXPECT_EQ(ReadFile(Data("vrn_res/note.txt")), "v1002");
      EXPECT_EQ(ReadFile(Data("version.txt")), "1002|1000");
    } else {
      EXPECT_TRUE(seen->Has("UpdateFailure", ""));
      EXPECT_TRUE(capture.Contains("GameManager update check")) << "the reason is logged";
      // The bad line is the last of more than 6,000, so the failure happens in the work done
      // beside the frames and still has to come back as a refused check.
      EXPECT_TRUE(capture.Contains("\"../out\" refused"));
      EXPECT_FALSE(fs::exists(dir.path() / "out"));
    }
    // Puts the stored version back below the server's 1002, and the stored list with it, so the
    // next case has an update to check for.
    WriteFile(Data("version.txt"), "1001|1000");
    WriteFile(Data("files.txt"), stored + known);
  }
}

TEST_F(UpdateDriver, StoppedMidDownloadFetchesOnlyWhatIsMissingNextTime) {
  // The last file stalls and the process goes away in the middle of it.
  SetFault([&](const std::string& p, httplib::Response& res) {
    if (p != "1000/vrn_res/note.txt") return false;
    // Sends part of the file and then holds the connection, so the engine below is destroyed while
    // this transfer is still open.
    res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
      sink.write("v1", 2);
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return false;
    });
    return true;
  });
  Start();
  // A request for the note is the sign that the run has reached it; the files requested before it
  // are in the counts taken next.
  ASSERT_TRUE(StepUntil([&] { return Requested("1000/vrn_res/note.txt") >= 1; }));
  std::map<std::string, int> first = RequestsSoFar();
  game_.reset();
  engine_.reset();  // the stop: no manifest or version is stored
  // Set once the engine is gone, so the handler thread can end. The order matters: released
  // earlier, the transfer could fail while the update was still there to react to it.
  release = true;
  EXPECT_EQ(ReadFile(Data("version.txt")), "1000|1000");
  // The stale copy was removed when the file was queued; the partial bytes never took its place.
  EXPECT_FALSE(fs::exists(Data("vrn_res/note.txt"))) << "no partial file where the game reads";

  SetFault(nullptr);
  ClearRequests();
  capture.Clear();
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  // One request fetches the whole file again; the two bytes from the first run aren't continued.
  EXPECT_EQ(Requested("1000/vrn_res/note.txt"), 1);
  for (auto& [path, n] : first) {
    // The manifest is left out because it has to be fetched again: the stored version is still
    // 1000, so the check starts over. Every other file of the first run must need no request.
    if (path.rfind("1000/", 0) == 0 && path != "1000/files.txt" && path != "1000/vrn_res/note.txt") {
      EXPECT_EQ(Requested(path), 0) << path << " was already fetched and verified";
    }
  }
  EXPECT_EQ(ReadFile(Data("vrn_res/note.txt")), "v1001");
  EXPECT_EQ(ReadFile(Data("version.txt")), "1001|1000");
}

TEST_F(UpdateDriver, ManifestPathLeavingTheDataDirectoryIsRefused) {
  fs::create_directories(dir.path() / "evil/server/1000");
  fs::copy(dir.path() / "v1001/server", dir.path() / "evil/server",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // From the data directory this path leads to the test's own folder, so a file written there
  // would show up as outside.txt beside "data".
  WriteFile(dir.path() / "evil/server/1000/files.txt", "x|d41d8cd98f00b204e9800998ecf8427e|0|../outside.txt\n");
  ServeFrom(dir.path() / "evil/server");
  Start();
  // The result of the wait isn't used; the expectation on the next line reports a missing log line
  // with its text.
  StepUntil([&] { return capture.Contains("GameManager update check"); }, 10);
  EXPECT_TRUE(capture.Contains("GameManager update check"));
  EXPECT_FALSE(fs::exists(dir.path() / "outside.txt"));
  EXPECT_EQ(ReadFile(Data("version.txt")), "1000|1000");
}

// An error inside the update routine (what the server sent cannot be read) still reaches the
// loading screen: the player enters with the local content, and the log says why.
TEST_F(UpdateDriver, UnreadableServerTextsEnterWithLocalContentAndSayWhy) {
  // Three texts that arrive without a transfer error but can't be read. Each has to travel from
  // the parser's exception to the log and to an empty UpdateFailure, after which the local scripts
  // start.
  struct Case {
    const char* what;
    const char* path;
    const char* body;
    const char* logged;
  };
  for (const Case& c : {Case{"captive portal page", "version.txt", "<html><body>Log in to the Wi-Fi</body></html>",
                             "server version.txt"},
                        Case{"short manifest line", "1000/files.txt", "only|two fields\n", "server files.txt"},
                        // Raw bytes never reach the log: they are written escaped.
                        Case{"binary reply", "version.txt", "\x1f\x8b\x08\xff\xfe|1000",
                             "content version \"\\x1f\\x8b\\x08\\xff\\xfe\" is not a 64-bit number"}}) {
    SCOPED_TRACE(c.what);
    // Answers with status 200, so the transfer itself succeeds and the fault is first noticed when
    // the text is parsed.
    SetFault([&](const std::string& p, httplib::Response& res) {
      if (p != c.path) return false;
      res.set_content(c.body, "text/html");
      return true;
    });
    RemoveData();
    capture.Clear();
    Start();
    ASSERT_TRUE(StepUntil([&] { return Started(); })) << "the loading screen never moved on";
    EXPECT_TRUE(seen->Has("UpdateFailure", ""));
    EXPECT_TRUE(capture.Contains("GameManager update check")) << "the reason is logged";
    EXPECT_TRUE(capture.Contains(c.logged));
    EXPECT_TRUE(capture.Contains("OnInitOK v1000"));
    // The launch as a whole counts as successful even though its update check failed.
    EXPECT_TRUE(game_->Result().started);
  }
}

// A package whose key file cannot be used takes nothing from the server: checking is never
// turned off by a broken "update.pub" (it would be the easiest attack of all).
TEST_F(UpdateDriver, AKeyFileThatCannotBeUsedRefusesEveryUpdate) {
  const fs::path key = dir.path() / "v1000/package/update.pub";
  // Two ways for the key file to be present yet unusable: text in the frame of a key that holds
  // none, and a folder under the file's name.
  for (const char* what : {"garbage", "folder"}) {
    SCOPED_TRACE(what);
    fs::remove_all(key);
    if (std::string(what) == "garbage")
      WriteFile(key, "-----BEGIN PUBLIC KEY-----\nbm8=\n-----END PUBLIC KEY-----\n");
    else
      fs::create_directories(key);
    fs::remove_all(dir.path() / "data");
    ClearRequests();
    capture.Clear();
    Start();
    ASSERT_TRUE(StepUntil([&] { return Started(); }));
    EXPECT_TRUE(seen->Has("UpdateFailure", ""));
    // The refusal concerns version.txt, the first thing fetched. It must be logged once, and the
    // next checks confirm that nothing further was requested or stored.
    EXPECT_EQ(capture.Count("version.txt: cannot be checked (the package's update.pub"), 1u);
    EXPECT_TRUE(capture.Contains("OnInitOK v1000"));
    EXPECT_EQ(ReadFile(Data("version.txt")), "1000|1000");
    EXPECT_EQ(Requested("1000/files.txt"), 0);
  }
}

// The files verify but the new version cannot be stored (here: something else took its
// name): the retry dialog, not a screen that never moves, and the system's reason logged.
TEST_F(UpdateDriver, UnstorableVersionOffersTheRetry) {
  // Uses the fault as a hook and not to change the reply. By the time the note is requested
  // version.txt exists, and it is turned into a folder with something inside, which a file can't
  // replace. Returning false serves the note normally, so the download verifies and storing is the
  // step that fails.
  SetFault([this](const std::string& p, httplib::Response&) {
    if (p == "1000/vrn_res/note.txt") {
      std::error_code ec;
      fs::remove(Data("version.txt"), ec);
      fs::create_directories(Data("version.txt/taken"), ec);
    }
    return false;  // served as usual
  });
  Start();
  ASSERT_TRUE(StepUntil([&] { return seen->HasName("UpdateFailure"); })) << "the loading screen never heard";
  // "Error" is the kind whose dialog text ends in 3, as checked below.
  EXPECT_TRUE(seen->Has("UpdateFailure", "Error"));
  EXPECT_TRUE(capture.Contains("GameManager storing the new version"));
  ASSERT_TRUE(UILoading::HasInstance());
  EXPECT_TRUE(UILoading::Instance()->RetryShown());
  EXPECT_EQ(UILoading::Instance()->DialogText(), "连接服务器失败，请检查当前网络状态。（3）");
}

// A script can run the update chain again from its start and the Lua start again.
TEST_F(UpdateDriver, ScriptsReenterTheUpdateChainAndTheLuaStart) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  auto* lua = AppFacade::Instance().GetManager<LuaManager>("LuaScriptMgr");
  ASSERT_NE(lua, nullptr);
  auto Finishes = [&] {
    return std::count_if(seen->got.begin(), seen->got.end(), [](auto& e) { return e.first == "UpdateFinish"; });
  };
  // The notices of the first start are still in the list, so the wait below is for the count to
  // grow, not for the name to appear.
  const auto finishes = Finishes();
  // The driver is stored in the global gm so that the second script call further down can use it.
  ASSERT_TRUE(lua->state()->DoString(
      "gm = SceneObject.Find('GameManager'):GetComponent('GameManager') gm:CheckExtractResource()"));
  ASSERT_TRUE(StepUntil([&] { return Finishes() > finishes; }));
  EXPECT_EQ(seen->got.back(), (std::pair<std::string, std::string>("UpdateFinish", "NOT"))) << "already current";
  // Running the chain again ends with "NOT" and does not start the scripts a second time; the log
  // still has the one line.
  EXPECT_EQ(capture.Count("OnInitOK v"), 1u);
  ASSERT_TRUE(lua->state()->DoString("gm:OnResourceInited()"));
  // No frame is stepped between the call and this check, so the Lua start has to be finished by
  // the time the call returns.
  EXPECT_EQ(capture.Count("OnInitOK v"), 2u) << "the Lua start ran again, within the call";
}

// The scripts finish the start as a game does: module loading and asset progress on the
// loading screen, then hiding it; they reach the driver and the worker's setting too.
TEST_F(UpdateDriver, ScriptsDriveTheLoadingScreenAndTheDriver) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Started(); }));
  auto* lua = AppFacade::Instance().GetManager<LuaManager>("LuaScriptMgr");
  ASSERT_NE(lua, nullptr);
  UILoading* screen = UILoading::Instance();
  ASSERT_NE(screen, nullptr);
  // Goes through the screen's loading calls, then the driver and its worker, in one chunk. Results
  // are left in globals for the checks below, and the malformed progress text goes through pcall
  // so that its error doesn't end the chunk.
  ASSERT_TRUE(lua->state()->DoString(R"(
    local l = UILoading.Instance
    l:OnLoadingStart()
    l:OnLoadingProgress("1,4")
    l:UpdateAsset()
    UILoading.m_curUpdate = 50
    curUpdate = UILoading.m_curUpdate
    local gm = SceneObject.Find("GameManager"):GetComponent("GameManager")
    local worker = gm.ThreadManager
    worker.Timeout = 0
    timeoutAfterZero = worker.Timeout
    worker.Timeout = 25
    timeout = worker.Timeout
    hasLua = gm.LuaManager ~= nil
    noTimerManager = gm.TimerManager == nil
    ok, badProgress = pcall(l.OnLoadingProgress, l, "x,y")
    gm:ResetUpdate()
  )",
                                     "=game"));
  EXPECT_EQ(UILoading::m_curUpdate, 50);
  auto Global = [&](const char* name) { return testing_support::GlobalText(lua->state()->L(), name); };
  // UpdateAsset sets the total to 100, so the 50 stored by the script makes the bar half full
  // after the next frame.
  EXPECT_EQ(UILoading::m_downloadSize, 100);
  EXPECT_EQ(Global("curUpdate"), testing_support::AsPrinted("50.0"));
  // A timeout of zero is stored as 10, while 25 is taken as given.
  EXPECT_EQ(Global("timeoutAfterZero"), "10");
  EXPECT_EQ(Global("timeout"), "25");
  EXPECT_EQ(Global("hasLua"), "true");
  EXPECT_EQ(Global("noTimerManager"), "true") << "nothing is registered as \"TimeManager\"";
  EXPECT_EQ(Global("ok"), "false") << "a malformed text is the caller's error";
  engine_->Step(0.016f);
  EXPECT_EQ(screen->StatusText(), "正在加载...");
  EXPECT_FLOAT_EQ(screen->Fill(), 0.5f);
  // One comes from the start itself, the second from ResetUpdate in the script.
  EXPECT_EQ(std::count(seen->got.begin(), seen->got.end(), std::pair<std::string, std::string>("UpdateCheck", "")), 2)
      << "the retry entry re-runs the update check";

  ASSERT_TRUE(lua->state()->DoString("UILoading.Instance:UpdateAssetFinish() UILoading.Instance:OnLoadingFinish()"));
  // The screen's object is destroyed during a frame, so HasInstance is asked after this step.
  engine_->Step(0.016f);
  EXPECT_FALSE(UILoading::HasInstance());
  ASSERT_TRUE(lua->state()->DoString("gone = UILoading.Instance == nil"));
  EXPECT_EQ(Global("gone"), "true") << "hidden: the screen's object is destroyed";
}

// `cove dev`: new versions taken in while the game runs, through the same update.
class LiveUpdate : public UpdateDriver {
 protected:
  // Set after the base constructor and before any Start(), which passes the options on to the
  // shell.
  LiveUpdate() { startOptions.dev = true; }
  // Packs `game` as the version the server holds now (loose files unchanged unless `note`).
  void Offer(int version, const std::string& game, const std::string& note = "v1001") {
    // The note keeps the text "v1001" by default, so between two offers the script bundle is what
    // changes. A different note makes a loose file change as well.
    const fs::path out = dir.path() / ("v" + std::to_string(version));
    Pack(version, game, out, "", note);
    ServeFrom(out / "server");
  }
  // The reload ends in a callback during some later frame, so frames are stepped until a result is
  // there. If none comes, the default result is returned together with the recorded failure.
  shell::ReloadResult Reload(bool restart = false) {
    std::optional<shell::ReloadResult> result;
    game_->Reload(restart, [&](const shell::ReloadResult& r) { result = r; });
    EXPECT_TRUE(StepUntil([&] { return result.has_value(); })) << "the reload never ended";
    return result.value_or(shell::ReloadResult{});
  }
};

const char* kLiveGame =
    "Game = Game or {runs = 0}\n"
    "Game.runs = Game.runs + 1\n"
    "print('Game ran ' .. Game.runs .. ': %s')\n"
    "function Game.OnInitOK() SceneObject.New('MadeByScripts'); print('OnInitOK %s') end\n"
    "function Game.OnReload(modules) print('OnReload ' .. table.concat(modules, ',')) end\n";

std::string LiveGame(const std::string& label, const std::string& extra = "") {
  std::string s = kLiveGame;
  // Fills in both places that take the label. The label itself must not contain "%s", or the
  // search would keep finding it and the loop would not end.
  for (size_t at; (at = s.find("%s")) != std::string::npos;) s.replace(at, 2, label);
  return s + extra;
}

// Goes through three reloads in one process: a good script, one that doesn't compile, and a good
// one again.
TEST_F(LiveUpdate, ChangedScriptsRunAgainThroughTheUpdateAndMistakesWaitForAFix) {
  Offer(1001, LiveGame("first"));
  Start();
  ASSERT_TRUE(StepUntil([&] { return capture.Contains("OnInitOK first"); }));

  Offer(1002, LiveGame("second"));
  ClearRequests();
  shell::ReloadResult r = Reload();
  EXPECT_TRUE(r.ok) << r.error;
  // The summary names the module and not the bundle: of the scripts in the changed bundle, only
  // the one whose text differs is run again.
  EXPECT_EQ(r.summary, "ran again Logic/Game");
  EXPECT_TRUE(capture.Contains("Game ran 2: second")) << "run again in the same state";
  EXPECT_TRUE(capture.Contains("OnReload Logic/Game"));
  EXPECT_FALSE(capture.Contains("OnInitOK second")) << "no restart";
  EXPECT_EQ(ReadFile(Data("version.txt")), "1002|1000");
  EXPECT_EQ(Requested("version.txt"), 1);
  EXPECT_EQ(Requested("1000/files.txt"), 1);
  // The counts were cleared before the reload, so this covers the reload alone: version, manifest
  // and one bundle.
  EXPECT_EQ(Requested("1000/lua/lua_logic.assetbundle"), 1) << "only the changed file";

  // A script that does not compile: the game runs on, the overlay says why.
  Offer(1003, LiveGame("third", "function Game.Oops( end\n"));
  r = Reload();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Logic/Game.lua:6:"), std::string::npos) << r.error;
  EXPECT_NE(game_->Problem().find("Logic/Game.lua:6:"), std::string::npos) << game_->Problem();
  EXPECT_EQ(capture.Count("cove dev: Not reloaded"), 1u) << "one line in the log";
  EXPECT_FALSE(capture.Contains("Game ran 3"));
  // The next good version clears it.
  Offer(1004, LiveGame("fourth"));
  r = Reload();
  EXPECT_TRUE(r.ok) << r.error;
  // The run count is 3, not 4, since the version that failed to compile never ran. The state from
  // before the mistake was kept.
  EXPECT_TRUE(capture.Contains("Game ran 3: fourth"));
  EXPECT_EQ(game_->Problem(), "");
}

TEST_F(LiveUpdate, OtherChangesStartTheScriptsAgainInTheSameProcess) {
  Offer(1001, LiveGame("first"));
  Start();
  ASSERT_TRUE(StepUntil([&] { return capture.Contains("OnInitOK first"); }));
  // The condition is never true, so this simply runs frames for a tenth of a second, giving the
  // object made by the scripts time to appear.
  StepUntil([&] { return false; }, 0.1);
  ASSERT_TRUE(engine_->scene().Find("MadeByScripts"));
  // Kept as an address, to tell later whether the shell's object is the very same one and not a
  // new one with an equal name.
  engine::SceneObject* shells = engine_->scene().Find("GameManager");

  // In the first case the changed note calls for the restart. In the second the note is the same
  // as in the case before and only a script differs, so the restart has to come from the flag
  // passed to Reload.
  struct Case {
    const char* why;
    int version;
    std::string note;
    bool restart;  // asked for: content no update carries changed
  } cases[] = {
      {"a loose picture changed", 1002, "changed", false},
      {"the start-up templates changed", 1003, "changed", true},
  };
  for (const Case& c : cases) {
    capture.Clear();
    Offer(c.version, LiveGame("v" + std::to_string(c.version)), c.note);
    shell::ReloadResult r = Reload(c.restart);
    EXPECT_TRUE(r.ok) << c.why << ": " << r.error;
    EXPECT_EQ(r.summary, "the game's scripts started again") << c.why;
    EXPECT_TRUE(capture.Contains("OnInitOK v" + std::to_string(c.version))) << c.why;
    // The counter is back at 1, so the old Lua state was dropped; running the script again in
    // place would have printed a higher number.
    EXPECT_TRUE(capture.Contains("Game ran 1: v")) << c.why << ": a fresh state";
    StepUntil([&] { return false; }, 0.1);
    EXPECT_EQ(engine_->scene().Find("GameManager"), shells) << "the shell's objects stay";
    std::vector<engine::SceneObject*> made;
    for (engine::SceneObject* root : engine_->scene().Roots())
      if (root->GetName() == "MadeByScripts") made.push_back(root);
    // Both the old and the new scripts make an object of this name. Two would mean that the old
    // one was left behind, none that the new scripts didn't get as far as OnInitOK.
    EXPECT_EQ(made.size(), 1u) << c.why << ": the first scripts' object is gone, the new ones' is there";
  }
}

}  // namespace
