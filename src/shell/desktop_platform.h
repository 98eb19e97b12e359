#pragma once
// The device the shell runs as on a desktop, described in plain words (folders, platform
// name, screen) as a command line gives them, and the engine's platform made of them.
#include <string>

#include "engine/core/platform.h"

namespace shell {

struct PlatformOptions {
  std::string package;     // package folder (desktop) or package zip file (android)
  std::string data;        // the shell's data directory
  std::string persistent;  // the engine's per-user storage (preferences, logs)
  std::string platform = "windows";
  // A phone's screen by default: the game is laid out for one (portrait, 1:2), and a desktop
  // monitor's size and dpi would count as a pad and narrow every panel.
  std::string screen = "1080x2160";
  float dpi = 400;
};

// Empty when `text` is a screen size (WIDTHxHEIGHT, each side 16 to 16384), else what is wrong.
std::string ScreenProblem(const std::string& text);
// Empty when `dpi` is a density a screen can have, else what is wrong.
std::string DpiProblem(float dpi);

// Throws std::invalid_argument with a message fit for the user (an unknown platform, a
// package that is not there or of the wrong kind, a wrong screen).
engine::Platform DesktopPlatform(const PlatformOptions& options);

}  // namespace shell
