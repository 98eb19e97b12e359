/*
 * Puts the loading screen's dialog on the terminal and feeds the answer back. OnUpdate compares
 * the screen with `open_` to notice a dialog that has just opened; Opened prints it and settles
 * the Yes and Nobody modes at once, while Terminal mode polls the input on later updates. Either
 * way it ends in Press, which presses the screen's button, or in GiveUp, which logs the reason and
 * asks the engine to quit.
 */
#include "shell/dialog_prompt.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "engine/core/ascii.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "update/ui_loading.h"

namespace shell {

namespace {

// Also lower-cases, so " Yes\r" compares equal to "yes".
std::string Trimmed(std::string s) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
  return engine::AsciiLower(s);
}

}  // namespace

DialogPrompt::Answer DialogPrompt::ForThisProcess(bool yes) {
  if (yes) return Answer::Yes;
  return isatty(STDIN_FILENO) ? Answer::Terminal : Answer::Nobody;
}

void DialogPrompt::OnUpdate() {
  Tessel::UILoading* screen = Tessel::UILoading::HasInstance() ? Tessel::UILoading::Instance() : nullptr;
  if (!screen || !screen->DialogShown()) {
    open_ = false;
    return;
  }
  if (!open_) {
    open_ = true;
    Opened(screen->ConfirmShown(), screen->DialogText());
    return;
  }
  if (options_.answer == Answer::Terminal) AnswerFromInput(confirm_);
}

void DialogPrompt::Opened(bool confirm, const std::string& text) {
  confirm_ = confirm;
  text_ = text;
  // Drops what was typed for an earlier dialog, so it cannot be joined to this answer.
  line_.clear();
  std::fprintf(options_.out, "\nloading screen dialog: %s\n  (%s)\n", text.c_str(),
               confirm ? "asks to confirm the download" : "offers to retry the update");
  std::fflush(options_.out);
  switch (options_.answer) {
    case Answer::Yes:
      if (confirm) {
        std::fprintf(options_.out, "  --yes: confirming the download\n");
      } else if (retries_ < options_.retryLimit) {
        // Counted over the component's whole life and never reset: with a limit of 3, the fourth
        // retry dialog gives up.
        ++retries_;
        std::fprintf(options_.out, "  --yes: retry %d of %d\n", retries_, options_.retryLimit);
      } else {
        GiveUp("the update still fails after " + std::to_string(options_.retryLimit) + " retries");
        return;
      }
      std::fflush(options_.out);
      Press(confirm);
      break;
    case Answer::Terminal:
      Prompt(confirm);
      break;
    case Answer::Nobody:
      GiveUp("nobody can answer it (standard input is not a terminal; run with --yes to confirm and retry)");
      break;
  }
}

void DialogPrompt::Prompt(bool confirm) {
  std::fprintf(options_.out, "  %s, q to quit: ", confirm ? "y (or Enter) to download" : "r (or Enter) to retry");
  std::fflush(options_.out);
}

// Reads what has been typed without blocking the frame; a whole line is an answer.
void DialogPrompt::AnswerFromInput(bool confirm) {
  pollfd p{options_.input, POLLIN, 0};
  // A timeout of 0 makes poll return at once. POLLHUP lets a closed input reach read(), whose 0
  // then ends the wait.
  while (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP))) {
    char buf[256];
    ssize_t n = read(options_.input, buf, sizeof buf);
    if (n <= 0) {
      GiveUp("standard input ended before an answer");
      return;
    }
    line_.append(buf, static_cast<size_t>(n));
    // Bounds the memory used by input without a newline; the newest 4096 bytes stay.
    if (line_.size() > 4096) line_.erase(0, line_.size() - 4096);
    size_t nl;
    // One read can bring several lines: "foo\ny\n" prompts again for the first and confirms a
    // download with the second.
    while ((nl = line_.find('\n')) != std::string::npos) {
      const std::string word = Trimmed(line_.substr(0, nl));
      line_.erase(0, nl + 1);
      if (word == "q" || word == "quit") {
        GiveUp("quit at the dialog");
        return;
      }
      if (word.empty() || word == (confirm ? "y" : "r") || word == (confirm ? "yes" : "retry")) {
        Press(confirm);
        return;
      }
      Prompt(confirm);
    }
  }
}

void DialogPrompt::Press(bool confirm) {
  Tessel::UILoading* screen = Tessel::UILoading::HasInstance() ? Tessel::UILoading::Instance() : nullptr;
  if (!screen) return;
  // Without this, a retry that fails before the next update would look like the same dialog still
  // open, and would be neither printed nor answered.
  open_ = false;  // the same question coming back is a new one
  if (confirm)
    screen->PressConfirm();
  else
    screen->PressRetry();
}

void DialogPrompt::GiveUp(const std::string& why) {
  engine::Log::Errorf("The loading screen's dialog \"{}\" was not answered: {}", text_, why);
  engine::Engine::Get().RequestQuit();
}

}  // namespace shell
