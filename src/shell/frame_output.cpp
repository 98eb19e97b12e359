/*
 * Saves chosen frames as PNG files and opens the optional window. The constructor checks the
 * folders first, then opens the window and hooks a frame listener; OnFrame saves what is due and
 * notes the result in `written_` and `failed_`, which Missing reads once the run is over.
 */
#include "shell/frame_output.h"

#include <filesystem>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_capture.h"
#include "engine/render/window.h"

namespace shell {

namespace fs = std::filesystem;

FrameOutput::FrameOutput(engine::Engine& engine, const FrameOutputOptions& options) : options_(options) {
  // Checked up front, so a wrong path fails at the start and not when its frame comes. An empty
  // parent means the current folder.
  for (const FrameOutputOptions::Shot& shot : options_.screenshots) {
    fs::path folder = fs::path(shot.path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec))
      throw std::runtime_error("--screenshot " + shot.path + ": the folder " + folder.string() + " does not exist");
  }
  if (options_.every > 0) {
    std::error_code ec;
    fs::create_directories(options_.everyDir, ec);
    if (ec)
      throw std::runtime_error("--screenshot-every: cannot make the folder " + options_.everyDir + ": " + ec.message());
  }
  // Must have its full size before the listener exists, because OnFrame writes to it by index.
  written_.assign(options_.screenshots.size(), false);
  if (options_.window) window_ = engine::Window::Open(engine, "cove");
  if (!options_.screenshots.empty() || options_.every > 0)
    listener_ = engine::RenderSystem::AddFrameListener([this](int64_t frame) { OnFrame(frame); });
}

FrameOutput::~FrameOutput() {
  // The listener captures `this`, so it has to go before the object does. `listener_` is still 0
  // when no pictures were asked for.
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
    // Keeps the first failure only; later ones are found in the log.
    if (failed_.empty()) failed_ = fmt::format("frame {} not written to {}: {}", frame, path, error);
    return false;
  };
  for (size_t i = 0; i < options_.screenshots.size(); ++i)
    if (options_.screenshots[i].frame == frame && save(options_.screenshots[i].path)) written_[i] = true;
  // With `every` at 30, frames 30 and 60 become frame_000030.png and frame_000060.png. The test
  // for above 0 also keeps the remainder from dividing by zero.
  if (options_.every > 0 && frame % options_.every == 0)
    save((fs::path(options_.everyDir) / fmt::format("frame_{:06}.png", frame)).string());
}

std::string FrameOutput::Missing(int64_t frames) const {
  // A failed write is reported ahead of a frame that was not reached.
  if (!failed_.empty()) return "screenshot: " + failed_;
  for (size_t i = 0; i < written_.size(); ++i)
    if (!written_[i] && options_.screenshots[i].frame > frames)
      return fmt::format("--screenshot {}: frame {} not reached (the run stopped after {} frames)",
                         options_.screenshots[i].path, options_.screenshots[i].frame, frames);
  return {};
}

}  // namespace shell
