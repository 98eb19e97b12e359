#pragma once
// Where the frames of `cove run` go besides the frame buffer: a window (--window), PNG
// files of chosen frames (--screenshot FILE --at-frame N, repeatable) and of every K-th
// frame (--screenshot-every K DIR).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI
namespace engine {
class Engine;
class Window;
}  // namespace engine

namespace app {

struct FrameOutputFlags {
  bool window = false;
  std::vector<std::string> screenshots;
  std::vector<int64_t> atFrames;
  std::vector<std::string> every;  // K and DIR
};

// Adds the options to `run`; `headless` is the --headless flag the window excludes.
void AddFrameOutputOptions(CLI::App& run, FrameOutputFlags& flags, CLI::Option* headless);

class FrameOutput {
 public:
  // Checks the flags (throws std::runtime_error with a message fit for the user: a folder
  // that does not exist, no display for the window), opens the window and hooks the frames.
  FrameOutput(engine::Engine& engine, const FrameOutputFlags& flags);
  ~FrameOutput();
  FrameOutput(const FrameOutput&) = delete;
  FrameOutput& operator=(const FrameOutput&) = delete;

  // Once the frames have ended: what was asked for and not written (a frame the run did not
  // reach, a file that could not be written), in one line; empty when every picture is there.
  std::string Missing(int64_t frames) const;

 private:
  void OnFrame(int64_t frame);

  FrameOutputFlags flags_;
  std::vector<bool> written_;  // per --screenshot
  std::string failed_;         // the first picture that could not be written
  int64_t every_ = 0;
  std::string everyDir_;
  std::unique_ptr<engine::Window> window_;
  int listener_ = 0;
};

}  // namespace app
