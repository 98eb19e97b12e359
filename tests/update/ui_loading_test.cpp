// The loading screen built from the demo's built-in template, driven by notification texts.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "framework/app_facade.h"
#include "sdk/qel_sdk_imp.h"
#include "support/loading_screen.h"
#include "support/test_dirs.h"
#include "update/ui_loading.h"

using namespace Tessel;

namespace {

class Loading : public ::testing::Test {
 protected:
  Loading() : ui(testing_support::MakeDemoLoadingScreen()) {}
  ~Loading() override { AppFacade::Shutdown(); }
  engine::Engine engine;
  UILoading* ui;
};

TEST_F(Loading, DownloadProgressAdvancesPerCompletedFile) {
  ASSERT_NE(ui, nullptr);
  ui->UpdateStart("3|2048000");
  EXPECT_EQ(UILoading::m_downloadSize, 2000);
  ui->UpdateProgress("512.5|/d/a.bin|1.2 Mb/s");
  engine.Step(0.016f);
  EXPECT_EQ(ui->StatusText(), "正在更新...0kb/2000kb,下载速度1.2 Mb/s") << "the bar moves per file";
  ui->UpdateDownload("/d/a.bin");
  ui->UpdateDownload("/d/a.bin");  // the same notice through a second view adds nothing
  engine.Step(0.016f);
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

  struct Case { const char* data; const char* text; };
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
  ui->UpdateFinish("NOT");
  EXPECT_EQ(ui->PercentText(), "");
  EXPECT_EQ(ui->StatusText(), "检查更新完毕，准备进入游戏。");
  EXPECT_FLOAT_EQ(ui->Fill(), 1);
  ui->UpdateFinish("");
  EXPECT_EQ(ui->PercentText(), "100.00%");
  EXPECT_THROW(ui->UpdateStart("garbage"), std::exception) << "a malformed body is an error to the sender";
}

TEST_F(Loading, TinyDownloadDoesNotDivideByZero) {
  ASSERT_NE(ui, nullptr);
  ui->UpdateStart("1|500");
  engine.Step(0.016f);
  EXPECT_EQ(ui->PercentText(), "0.00%");
}

}  // namespace
