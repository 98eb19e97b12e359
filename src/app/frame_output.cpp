/*
 * Turns the picture and window options of a run into files and an open window. The constructor
 * checks the flags, opens the window and registers a frame listener; from then on each reported
 * frame goes through OnFrame, which saves the pictures due and records successes in written_ and
 * the first failure in failed_. Missing reads those two records once the frames have ended.
 */
#include "app/frame_output.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "app/cli_checks.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_capture.h"
#include "engine/render/window.h"

namespace app {

namespace fs = std::filesystem;

void AddFrameOutputOptions(CLI::App& run, FrameOutputFlags& f, CLI::Option* headless) {
  auto* window = run.add_flag("--window", f.window, "Show the frames in a window (needs a display) and take its input");
  // A null `headless` is allowed and simply leaves out the exclusion.
  if (headless) window->excludes(headless);
  auto* shot =
      run.add_option("--screenshot", f.screenshots, "Write the frame given by --at-frame as a PNG (repeatable)");
  auto* at = run.add_option("--at-frame", f.atFrames, "The frame (from 1) of the --screenshot before it (repeatable)")
                 ->check(AboveZero());
  shot->needs(at);
  at->needs(shot);
  run.add_option("--screenshot-every", f.every, "K DIR: write every K-th frame as DIR/frame_NNNNNN.png")->expected(2);
}

FrameOutput::FrameOutput(engine::Engine& engine, const FrameOutputFlags& flags) : flags_(flags) {
  // The parser's needs() only ensures that both options occur, not that they occur equally often.
  // OnFrame pairs them by index, so the counts must match.
  if (flags_.screenshots.size() != flags_.atFrames.size())
    throw std::runtime_error("give one --at-frame for each --screenshot");
  for (const std::string& path : flags_.screenshots) {
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec))
      throw std::runtime_error("--screenshot " + path + ": the folder " + folder.string() + " does not exist");
  }
  if (flags_.every.size() == 2) {
    const std::string& k = flags_.every[0];
    auto [end, err] = std::from_chars(k.data(), k.data() + k.size(), every_);
    // The whole word must be the number: "30" passes, while "30x" stops early at the x and "0"
    // fails the range test, which also keeps OnFrame from dividing by zero.
    if (err != std::errc() || end != k.data() + k.size() || every_ <= 0)
      throw std::runtime_error("--screenshot-every " + k + ": K must be a whole number above 0");
    everyDir_ = flags_.every[1];
    std::error_code ec;
    fs::create_directories(everyDir_, ec);
    if (ec) throw std::runtime_error("--screenshot-every: cannot make the folder " + everyDir_ + ": " + ec.message());
  }
  // Sized before the listener exists, because OnFrame writes to it by index.
  written_.assign(flags_.screenshots.size(), false);
  if (flags_.window) window_ = engine::Window::Open(engine, "cove");
  // Registered last: a constructor that throws runs no destructor, so an earlier registration
  // could leave a callback holding a dead `this`.
  if (!flags_.screenshots.empty() || every_ > 0)
    listener_ = engine::RenderSystem::AddFrameListener([this](int64_t frame) { OnFrame(frame); });
}

FrameOutput::~FrameOutput() {
  if (listener_) engine::RenderSystem::RemoveFrameListener(listener_);
}

void FrameOutput::OnFrame(int64_t frame) {
  auto save = [this, frame](const std::string& path) {
    std::string error;
    if (engine::SaveScreenPng(path, &error)) {
      engine::Log::Infof("screenshot: frame {} written to {}", frame, path);
      return true;
    }
    engine::Log::Errorf("screenshot: frame {} not written to {}: {}", frame, path, error);
    // Only the first failure is kept for Missing; later ones are just logged, and the run goes on.
    if (failed_.empty()) failed_ = fmt::format("frame {} not written to {}: {}", frame, path, error);
    return false;
  };
  // No early exit, so several files may ask for the same frame.
  for (size_t i = 0; i < flags_.atFrames.size(); ++i)
    if (flags_.atFrames[i] == frame && save(flags_.screenshots[i])) written_[i] = true;
  // With K = 30, frames 30, 60 and so on become frame_000030.png, frame_000060.png.
  if (every_ > 0 && frame % every_ == 0) save((fs::path(everyDir_) / fmt::format("frame_{:06}.png", frame)).string());
}

std::string FrameOutput::Missing(int64_t frames) const {
  if (!failed_.empty()) return "screenshot: " + failed_;
  // For example, a picture of frame 50 in a run that stopped after 30.
  for (size_t i = 0; i < written_.size(); ++i)
    if (!written_[i] && flags_.atFrames[i] > frames)
      return fmt::format("--screenshot {}: frame {} not reached (the run stopped after {} frames)",
                         flags_.screenshots[i], flags_.atFrames[i], frames);
  return {};
}

}  // namespace app
