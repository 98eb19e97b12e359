// The loading screen built from the demo's built-in template, driven by notification texts.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "framework/app_facade.h"
#include "sdk/qel_sdk_imp.h"
#include "lua/state.h"
#include "support/loading_screen.h"
#include "support/lua_text.h"
#include "support/test_dirs.h"
#include "update/ui_loading.h"

using namespace Tessel;

namespace {

// The engine is declared before the screen pointer, and members are initialised in that order, so
// an engine exists by the time the constructor builds the demo screen.
class Loading : public ::testing::Test {
 protected:
  Loading() : ui(testing_support::MakeDemoLoadingScreen()) {}
  // Runs before the members are destroyed, so the facade is shut down while the engine is still
  // alive.
  ~Loading() override { AppFacade::Shutdown(); }
  engine::Engine engine;
  UILoading* ui;
};

// The start text is "files|bytes"; 2048000 / 1024 gives the 2000 kb shown as the total.
TEST_F(Loading, DownloadProgressAdvancesPerCompletedFile) {
  ASSERT_NE(ui, nullptr);
  ui->UpdateStart("3|2048000");
  EXPECT_EQ(UILoading::m_downloadSize, 2000);
  ui->UpdateProgress("512.5|/d/a.bin|1.2 Mb/s");
  engine.Step(0.016f);
  // The progress notice already changes the speed, but the amount stays at 0 until the file is
  // reported complete.
  EXPECT_EQ(ui->StatusText(), "正在更新...0kb/2000kb,下载速度1.2 Mb/s") << "the bar moves per file";
  ui->UpdateDownload("/d/a.bin");
  ui->UpdateDownload("/d/a.bin");  // the same notice through a second view adds nothing
  engine.Step(0.016f);
  // Of the 512.5 kb reported, 512 are counted: 512 / 2000 is 25.60%, where the unrounded figure
  // would give 25.625.
  EXPECT_EQ(ui->StatusText(), "正在更新...512kb/2000kb,下载速度1.2 Mb/s");
  EXPECT_EQ(ui->PercentText(), "25.60%");
}

TEST_F(Loading, DialogsAndFinishTexts) {
  ASSERT_NE(ui, nullptr);
  ui->UpdateAsk("12.3456");
  EXPECT_TRUE(ui->DialogShown());
  EXPECT_EQ(ui->DialogText(), "需要更新12.35MB数据才可以进入游戏，请确认下载。");
  EXPECT_TRUE(ui->ConfirmShown());
  EXPECT_FALSE(ui->RetryShown());

  struct Case {
    const char* data;
    const char* text;
  };
  // The dialog text differs just in its final number, which tells the failure kinds apart.
  for (const Case& c : {Case{"host unreachable", "连接服务器失败，请检查当前网络状态。（1）"},
                        Case{"Timed out", "连接服务器失败，请检查当前网络状态。（2）"},
                        Case{"Error", "连接服务器失败，请检查当前网络状态。（3）"}}) {
    ui->UpdateFailure(c.data);
    EXPECT_EQ(ui->DialogText(), c.text);
    EXPECT_TRUE(ui->RetryShown());
    EXPECT_FALSE(ui->ConfirmShown());
  }
  ui->PressRetry();
  EXPECT_FALSE(ui->DialogShown());

  ui->OnExtractProgress("3,8");
  EXPECT_EQ(ui->PercentText(), "37.50%");
  // "NOT" blanks the percentage, while an empty body shows 100.00%.
  ui->UpdateFinish("NOT");
  EXPECT_EQ(ui->PercentText(), "");
  EXPECT_EQ(ui->StatusText(), "检查更新完毕，准备进入游戏。");
  EXPECT_FLOAT_EQ(ui->Fill(), 1);
  ui->UpdateFinish("");
  EXPECT_EQ(ui->PercentText(), "100.00%");
  EXPECT_THROW(ui->UpdateStart("garbage"), std::exception) << "a malformed body is an error to the sender";
}

// A script reaches every handler of the screen with the texts the notifications carry.
TEST_F(Loading, ScriptsCallEveryNotificationHandler) {
  ASSERT_NE(ui, nullptr);
  lua::State state;
  shell::BindAll(state);
  // Lua locals end with their chunk, so each call fetches the screen again under the name l. The
  // ASSERT leaves just this lambda on failure, not the test.
  auto Run = [&](const std::string& code) {
    ASSERT_TRUE(state.DoString("local l = UILoading.Instance\n" + code, "=loading")) << code;
  };
  engine::SceneObject* progress = ui->transform()->Find("progress")->sceneObject();
  // The argument means "visible": false hides the bar and true shows it.
  Run("l:HideProgress(false)");
  EXPECT_FALSE(progress->activeSelf());
  Run("l:HideProgress(true)");
  EXPECT_TRUE(progress->activeSelf());

  struct Case {
    const char* code;
    const char* status;
    const char* percent;  // nullptr: not looked at
  } cases[] = {
      {"l:OnExtractStart('正在解包文件:>files.txt')", "开始释放资源，该过程不会消耗流量，请玩家耐心等待！", nullptr},
      {"l:OnExtractProgress('3,8')", "正在释放资源，该过程不会消耗流量，请玩家耐心等待！", "37.50%"},
      {"l:OnExtractFinish('解包完成!!!')", "资源释放完毕！", nullptr},
      {"l:UpdateCheck('')", "正在检查更新！", nullptr},
      {"l:UpdateStart('3|2048000') l:UpdateProgress('512.5|/d/a.bin|1.2 Mb/s') l:UpdateDownload('/d/a.bin')",
       "正在更新...512kb/2000kb,下载速度1.2 Mb/s", "25.60%"},
      {"l:UpdateFinish('NOT')", "检查更新完毕，准备进入游戏。", ""},
  };
  for (const Case& c : cases) {
    Run(c.code);
    engine.Step(0.016f);
    EXPECT_EQ(ui->StatusText(), c.status) << c.code;
    if (c.percent) {
      EXPECT_EQ(ui->PercentText(), c.percent) << c.code;
    }
  }

  Run("l:UpdateAsk('12.3456')");
  EXPECT_EQ(ui->DialogText(), "需要更新12.35MB数据才可以进入游戏，请确认下载。");
  EXPECT_TRUE(ui->ConfirmShown());
  Run("l:UpdateFailure('Timed out')");
  EXPECT_EQ(ui->DialogText(), "连接服务器失败，请检查当前网络状态。（2）");
  EXPECT_TRUE(ui->RetryShown());
  EXPECT_FALSE(ui->ConfirmShown());
  // The result goes into a global because the C++ side reads it by name afterwards.
  Run("ok = pcall(l.UpdateStart, l, 'garbage')");
  EXPECT_EQ(testing_support::GlobalText(state.L(), "ok"), "false") << "a malformed text fails in the script";

  Run("l:Hide()");
  // The screen is gone once a frame has run after Hide, and scripts then read its instance as nil.
  engine.Step(0.016f);
  EXPECT_FALSE(UILoading::HasInstance());
  Run("gone = UILoading.Instance == nil");
  EXPECT_EQ(testing_support::GlobalText(state.L(), "gone"), "true");
}

TEST_F(Loading, TinyDownloadDoesNotDivideByZero) {
  ASSERT_NE(ui, nullptr);
  // 500 bytes are less than one kilobyte, so a total in whole kilobytes is 0; the percentage must
  // still read 0.00%.
  ui->UpdateStart("1|500");
  engine.Step(0.016f);
  EXPECT_EQ(ui->PercentText(), "0.00%");
}

}  // namespace
