#pragma once
// Turns the command-line settings of a run into the engine's platform description.
#include <string>

#include "engine/core/platform.h"

namespace CLI {
class App;
}

namespace app {

struct PlatformFlags {
  std::string package;     // package folder (desktop) or package zip file (android)
  std::string data;        // the shell's data directory
  std::string persistent;  // the engine's per-user storage (preferences, logs)
  std::string platform = "windows";
  // A phone's screen by default: the game is laid out for one (portrait, 1:2), and a desktop
  // monitor's size and dpi would count as a pad and narrow every panel. --screen and --dpi
  // choose another device.
  std::string screen = "1080x2160";
  float dpi = 400;
};

engine::Platform MakePlatform(const PlatformFlags& flags);

// The --screen WxH and --dpi N options of the commands that start the shell.
void AddScreenOptions(CLI::App& command, PlatformFlags& flags);

}  // namespace app
