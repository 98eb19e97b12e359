#pragma once
// The pieces of the assembled shell that the framework calls but cannot name: the framework
// is the layer below every subsystem, and only the composition root (src/shell) sees them
// all. shell::Install() fills these before anything starts; left empty, the framework runs
// bare (no start-up command, no bound classes).
#include <string>

#include "framework/notification.h"

namespace lua {
class State;
}

namespace Tessel {

struct ShellParts {
  CommandType startUp;                         // the "StartUp" command: adds every manager
  void (*bindScripts)(lua::State&) = nullptr;  // binds every class the scripts can use
  // A data-directory file that did not open, checked against the stored manifest (the
  // update's, which owns its format) and mended: the path to open in its place, or empty.
  std::string (*repairDataFile)(const std::string& path) = nullptr;
};

ShellParts& InstalledShell();

// A bundle file that did not open: the file to open in its place once the installed check
// has mended it (the same path, or the package's copy), or empty when nothing is better.
inline std::string RepairBrokenFile(const std::string& path) {
  return InstalledShell().repairDataFile ? InstalledShell().repairDataFile(path) : std::string();
}

}  // namespace Tessel
