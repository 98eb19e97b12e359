/*
 * Derives the desktop folders from the environment and the working directory.
 */
#include "engine/core/platform.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

std::string UserDataHome() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
  // With neither variable the data goes to the temporary folder, which may not outlast a restart.
  return std::filesystem::temp_directory_path().string();
}

Platform DefaultDesktopPlatform() {
  Platform p;
  std::string cwd = std::filesystem::current_path().string();
  p.applicationDataPath = cwd;
  p.packageContentPath = cwd + "/StreamingAssets";
  p.persistentDataPath = UserDataHome() + "/cove";
  return p;
}

}  // namespace engine
