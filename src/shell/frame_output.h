#pragma once
// Where the frames of a run go besides the frame buffer: a window, PNG files of chosen frames
// and of every K-th frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Window;
}  // namespace engine

namespace shell {

struct FrameOutputOptions {
  bool window = false;  // show the frames in a window (needs a display) and take its input
  struct Shot {
    std::string path;
    int64_t frame = 0;  // from 1
  };
  std::vector<Shot> screenshots;
  int64_t every = 0;     // above 0: every `every`-th frame as everyDir/frame_NNNNNN.png
  std::string everyDir;  // made when missing
};

class FrameOutput {
 public:
  // Checks the options (throws std::runtime_error with a message fit for the user: a folder
  // that does not exist, no display for the window), opens the window and hooks the frames.
  FrameOutput(engine::Engine& engine, const FrameOutputOptions& options);
  ~FrameOutput();
  FrameOutput(const FrameOutput&) = delete;
  FrameOutput& operator=(const FrameOutput&) = delete;

  // Once the frames have ended: what was asked for and not written (a frame the run did not
  // reach, a file that could not be written), in one line; empty when every picture is there.
  std::string Missing(int64_t frames) const;

 private:
  void OnFrame(int64_t frame);

  FrameOutputOptions options_;
  std::vector<bool> written_;  // per screenshot
  std::string failed_;         // the first picture that could not be written
  std::unique_ptr<engine::Window> window_;
  int listener_ = 0;
};

}  // namespace shell
