#pragma once
// The loading screen's dialog on the terminal. Headless, nobody sees the screen: each time
// its dialog opens (the question before a large download, the retry after a failure) the
// text is printed, and then, by how the run was started:
//   Yes       (--yes)      confirm downloads and retry failures, up to a limit;
//   Terminal  (a terminal) the person answers on standard input;
//   Nobody    (a pipe)     nobody can answer: the run ends, and says why.
#include <cstdio>
#include <string>

#include "engine/core/component.h"

namespace shell {

class DialogPrompt : public engine::Component {
 public:
  COVE_TYPE_NAME(DialogPrompt)

  enum class Answer { Nobody, Terminal, Yes };
  struct Options {
    Answer answer = Answer::Nobody;
    int input = 0;  // read in Terminal mode (standard input)
    std::FILE* out = stderr;
    int retryLimit = 3;  // retries --yes presses before it gives up
  };
  void Configure(const Options& options) { options_ = options; }
  // What a run started this way answers with: --yes, else a terminal on standard input.
  static Answer ForThisProcess(bool yes);

  void OnUpdate() override;

 private:
  void Opened(bool confirm, const std::string& text);
  void AnswerFromInput(bool confirm);
  void Prompt(bool confirm);
  void GiveUp(const std::string& why);
  void Press(bool confirm);

  Options options_;
  bool open_ = false;
  bool confirm_ = false;
  std::string text_;
  int retries_ = 0;
  std::string line_;  // typed so far
};

}  // namespace shell
