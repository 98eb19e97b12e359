#pragma once
// The pieces of the assembled shell that the framework calls but cannot name: the framework
// is the layer below every subsystem, and only the composition root (src/shell) sees them
// all. shell::Install() fills these before anything starts; left empty, the framework runs
// bare (no start-up command, no bound classes).
#include "framework/notification.h"

namespace lua {
class State;
}

namespace Tessel {

struct ShellParts {
  CommandType startUp;                         // the "StartUp" command: adds every manager
  void (*bindScripts)(lua::State&) = nullptr;  // binds every class the scripts can use
};

ShellParts& InstalledShell();

}  // namespace Tessel
