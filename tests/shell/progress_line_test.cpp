/*
 * Sends update notifications through the facade by hand, with no download behind them, and
 * compares the text a progress line makes of them. The steps build on one another: each message
 * changes its own part of the text.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "framework/app_facade.h"
#include "shell/progress_line.h"

TEST(ProgressLine, FollowsTheUpdateNotifications) {
  Tessel::AppFacade::Shutdown();
  engine::Engine engine;
  auto* obj = engine.scene().Create("p");
  auto* line = obj->AddComponent<shell::ProgressLine>();
  line->SetOutput(nullptr);
  auto& f = Tessel::AppFacade::Instance();
  // 2048000 bytes / 1024 = 2000 kB; the 512.5 sent next is cut to 512.
  f.SendMessageCommand("UpdateStart", std::string("3|2048000"));
  EXPECT_EQ(line->Text(), "update: 0/3 files, 0/2000 kB, 0 Mb/s");
  f.SendMessageCommand("UpdateProcess", std::string("512.5|/d/a.txt|1.2 Mb/s"));
  EXPECT_EQ(line->Text(), "update: 0/3 files, 512/2000 kB, 1.2 Mb/s");
  f.SendMessageCommand("UpdateDownload", std::string("/d/a.txt"));
  f.SendMessageCommand("UpdateDownload", std::string("/d/a.txt"));  // a second view's copy
  EXPECT_EQ(line->Text(), "update: 1/3 files, 512/2000 kB, 1.2 Mb/s");
  f.SendMessageCommand("UpdateProcess", std::string("garbage"));  // ignored, no crash
  Tessel::AppFacade::Shutdown();
}
