// The loading screen's dialog answered on a terminal: typed lines arrive on a pipe here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "engine/core/engine.h"
#include "framework/app_facade.h"
#include "shell/dialog_prompt.h"
#include "support/loading_screen.h"
#include "update/ui_loading.h"

namespace {

using Tessel::UILoading;

// The read end of a pipe is the prompt's keyboard and a temporary file its screen, so one thread
// can type, step a frame and read back what was printed.
class TerminalAnswers : public ::testing::Test {
 protected:
  TerminalAnswers() {
    screen = testing_support::MakeDemoLoadingScreen();
    EXPECT_EQ(pipe(fds), 0);
    out = std::tmpfile();
    shell::DialogPrompt::Options o;
    o.answer = shell::DialogPrompt::Answer::Terminal;
    o.input = fds[0];
    o.out = out;
    engine.scene().Create("terminal")->AddComponent<shell::DialogPrompt>()->Configure(o);
  }
  // Members are destroyed after this body, so the facade is shut down while the engine is still
  // there.
  ~TerminalAnswers() override {
    close(fds[0]);
    close(fds[1]);
    std::fclose(out);
    Tessel::AppFacade::Shutdown();
  }
  void Type(const std::string& text) { ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
  // Returns all that was printed since the start, not just the latest text. Reading up to EOF
  // leaves the position at the end, so the next print is appended instead of overwriting what is
  // there.
  std::string Printed() {
    std::fflush(out);
    std::rewind(out);
    std::string s;
    // An int keeps EOF apart from a 0xFF byte.
    for (int c; (c = std::fgetc(out)) != EOF;) s += static_cast<char>(c);
    return s;
  }
  engine::Engine engine;
  UILoading* screen = nullptr;
  int fds[2] = {-1, -1};
  std::FILE* out = nullptr;
};

TEST_F(TerminalAnswers, TheDialogIsPrintedAndALineAnswersIt) {
  ASSERT_NE(screen, nullptr);
  screen->UpdateFailure("Timed out");
  engine.Step(0.016f);
  EXPECT_NE(Printed().find("loading screen dialog: 连接服务器失败，请检查当前网络状态。（2）"), std::string::npos);
  EXPECT_NE(Printed().find("r (or Enter) to retry, q to quit"), std::string::npos) << Printed();
  engine.StepFrames(3, 0.016f);
  EXPECT_TRUE(screen->DialogShown()) << "nothing typed: the question stays";
  Type("what?\n");
  engine.Step(0.016f);
  EXPECT_TRUE(screen->DialogShown()) << "not an answer: asked again";
  // The answer is split over two frames: the prompt has to keep the "r" until the newline comes.
  Type("r");
  engine.Step(0.016f);
  EXPECT_TRUE(screen->DialogShown()) << "half a line is no answer yet";
  Type("\n");
  engine.Step(0.016f);
  EXPECT_FALSE(screen->DialogShown()) << "answered: retry pressed";

  screen->UpdateAsk("12.5");
  engine.Step(0.016f);
  EXPECT_NE(Printed().find("y (or Enter) to download"), std::string::npos) << Printed();
  Type("q\n");
  engine.Step(0.016f);
  EXPECT_TRUE(engine.quitRequested()) << "q quits the run";
}

}  // namespace
