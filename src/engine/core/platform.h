#pragma once
// What the engine knows of the machine it runs on. Defaults fit a desktop; `cove` flags and
// tests override them before the engine starts.
#include <string>

namespace engine {

struct Platform {
  // "windows" (every desktop), "android", "ios", "webgl": the name the shell branches on.
  std::string name = "windows";
  bool isEditor = false;
  // The application's own data: on a phone the package file, on desktop a folder.
  std::string applicationDataPath;
  // Read-only package content (desktop: the package folder; android: inside the package zip).
  std::string packageContentPath;
  // Writable per-user storage of the engine (preferences, logs).
  std::string persistentDataPath;
  // Where the shell keeps its updated copy of scripts and content; ends in "/".
  // Empty means: derive it from the platform (phones: persistent path + app name).
  std::string dataDirectory;
  int screenWidth = 1280;
  int screenHeight = 720;
  float screenDpi = 96;
  std::string deviceModel = "desktop";
  std::string deviceUniqueIdentifier = "desktop-0000";
  std::string operatingSystem = "Linux";

  bool isMobile() const { return name == "android" || name == "ios"; }
};

// The user's data folder on desktop: $XDG_DATA_HOME, else ~/.local/share (no trailing "/").
std::string UserDataHome();
// Desktop defaults filled from the environment.
Platform DefaultDesktopPlatform();

}  // namespace engine
