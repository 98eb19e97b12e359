// cove exec scripts see frames and drive input: Engine.Screenshot writes the finished frame
// (here a camera's solid background), refuses a missing folder with the reason; Input.Inject…
// reach the engine's input (a touch, a key, text); the renderer's components are there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/texture2d.h"
#include "support/cove_exec.h"
#include "support/test_dirs.h"

namespace {

using testing_support::kDemoPackage;
using testing_support::RunCoveExec;
using testing_support::TempDir;

TEST(ExecFramesTest, ScreenshotAndInjectedInputFromAScript) {
  TempDir dir;
  testing_support::WriteFile(dir / "frames.lua", R"(
    local cam = SceneObject.New("cam"):AddComponent("Camera")
    cam.clearFlags = 2
    cam.backgroundColor = Vector4.New(0, 0, 1, 1)
    local sprite = SceneObject.New("sprite"):AddComponent("SpriteRenderer")
    sprite.sortingOrder = 3
    sprite.flipX = true
    assert(sprite.sortingLayerName == "Default" and sprite.flipX)
    assert(SceneObject.New("mask"):AddComponent("RectMask2D") ~= nil)
    Engine.Step(1)
    Engine.Screenshot(arg[1] .. "/shot.png")
    local ok, err = pcall(Engine.Screenshot, arg[1] .. "/missing/shot.png")
    assert(not ok and err:find("does not exist"), tostring(err))

    Input.InjectTouchBegan(10, 20)
    Input.InjectKeyDown("Escape")
    Input.InjectText("你好")
    Engine.Step(1)
    assert(Input.touchCount == 1, "touch")
    assert(Input.GetKey("Escape"), "key")
    assert(Input.inputString == "你好", "text")
    Input.InjectTouchEnded(10, 20)
    Input.InjectKeyUp("Escape")
    Engine.Step(2)
    assert(Input.touchCount == 0 and not Input.GetKey("Escape"), "released")
    assert(not pcall(Input.InjectKeyDown, "NoSuchKey"))
  )");
  auto r = RunCoveExec(dir, "frames.lua", "--screen 64x32", dir.str());
  ASSERT_EQ(r.status, 0) << r.out << r.err;  // every assert of the script held
  std::string error;
  auto shot = engine::Texture2D::FromImageBytes(testing_support::ReadFile(dir / "shot.png"), "shot", &error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->width(), 64);
  EXPECT_EQ(shot->height(), 32);
  EXPECT_EQ(shot->GetPixel(5, 5), glm::vec4(0, 0, 1, 1));
}

// A script writes pictures below the current directory or a directory named on the command
// line, and nowhere else: not up out of them, not through a link that leads out.
TEST(ExecFramesTest, ScreenshotsStayInTheFoldersTheUserNamed) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "named");
  fs::create_directories(dir / "other");
  fs::create_directory_symlink(dir / "other", dir / "work/link");
  testing_support::WriteFile(dir / "shots.lua", R"(
    local named = arg[1]
    Engine.Step(1)
    for _, c in ipairs({
      {"here.png", true}, {"./here_too.png", true}, {named .. "/named.png", true},
      {named .. "/../other/out.png", false}, {"../out.png", false}, {"link/out.png", false}, {"link/../out.png", false},
      {"/proc/self/out.png", false},
    }) do
      local ok, err = pcall(Engine.Screenshot, c[1])
      assert(ok == c[2], c[1] .. ": " .. tostring(err))
      assert(ok or err:find("outside the current directory and the directories named on the command line"), err)
    end
  )");
  const fs::path before = fs::current_path();
  fs::current_path(dir / "work");  // this test's own process: the command runs here
  auto r = RunCoveExec(dir, "shots.lua", "--screen 16x16", dir / "named");
  fs::current_path(before);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* written : {"work/here.png", "work/here_too.png", "named/named.png"})
    EXPECT_TRUE(fs::exists(dir / written)) << written;
  for (const char* refused : {"other/out.png", "out.png"}) EXPECT_FALSE(fs::exists(dir / refused)) << refused;
}

}  // namespace

namespace {

TEST(WindowFlagTest, WithoutADisplayTheWindowFailsClearly) {
  const std::string& package = kDemoPackage;
  if (!std::filesystem::exists(package)) GTEST_SKIP() << "the demo content is not built (target demo_content)";
  TempDir dir;
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  auto r = testing_support::RunCove(dir, "run --window --frames 1 --data " + dir / "data" + " --persistent " +
                                             dir / "persistent" + " --package " + package);
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("no display to open a window on"), std::string::npos) << r.out << r.err;
  // A screenshot into a folder that is not there is refused before the run starts.
  r = testing_support::RunCove(dir, "run --frames 1 --screenshot " + dir / "missing/x.png" + " --at-frame 1 --data " +
                                        dir / "data" + " --persistent " + dir / "persistent" + " --package " + package);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.out << r.err;
}

}  // namespace
