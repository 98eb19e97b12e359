#pragma once
// The terminal's view of an update in headless runs: files done / total, kB done / total and
// the speed, from the same notifications the loading screen gets.
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/view.h"

namespace shell {

class ProgressLine : public Tessel::View {
 public:
  COVE_TYPE_NAME(ProgressLine)
  void OnCreate() override;
  void OnMessage(Tessel::IMessage& message) override;

  // What the line shows now (tests read it without a terminal).
  std::string Text() const;
  void SetOutput(std::FILE* out) { out_ = out; }

 private:
  void Print(bool final);

  std::FILE* out_ = stderr;
  bool tty_ = false;
  int filesTotal_ = 0;
  int filesDone_ = 0;
  int64_t kbTotal_ = 0;
  double kbDone_ = 0;     // completed files
  double kbCurrent_ = 0;  // the file in flight
  std::string speed_ = "0 Mb/s";
  std::string lastFile_;
  std::string unpacked_;  // last "i,n" of the unpacking
  bool active_ = false;
};

}  // namespace shell
