#pragma once
// What the update driver is told when it is made, and where it says how the start went: the
// one who starts the game (the shell) hands both over instead of reading and writing the
// driver's globals, so two starts of one process (a restart of the scripts, tests) each see
// their own.
#include <memory>
#include <string>

namespace Tessel {

// Reset when the driver is created: Main and Game.OnInitOK ran without an error; else, once
// the start cannot go on, the first cause.
struct StartReport {
  bool scriptsStarted = false;
  std::string failure;
};

struct UpdateDriverSettings {
  // The fast update (off by default; `cove run --fast-update`, COVE_FAST_UPDATE=1): up to
  // GameManager::kFastInFlight files of the update in flight at once, every file that has
  // arrived taken in the same frame, with the same notices and log lines in the same order.
  bool fastUpdate = false;
  // Where the driver reports; none: it keeps its own (GameManager::report()).
  std::shared_ptr<StartReport> report;
};

}  // namespace Tessel
