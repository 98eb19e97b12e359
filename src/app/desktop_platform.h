#pragma once
// Turns the command-line settings of a run into the engine's platform description.
#include <string>

#include "engine/core/platform.h"

namespace app {

struct PlatformFlags {
  std::string package;     // package folder (desktop) or package zip file (android)
  std::string data;        // the shell's data directory
  std::string persistent;  // the engine's per-user storage (preferences, logs)
  std::string platform = "windows";
  int width = 1280;
  int height = 720;
};

engine::Platform MakePlatform(const PlatformFlags& flags);

}  // namespace app
