/*
 * Declares the run subcommand and connects its parsed options to the game. Options for where
 * content and data live are added here, and AddPlayOptions adds the rest into the same RunFlags.
 * After parsing, the callback completes the flags, derives the start options and stores RunGame's
 * status as the exit code.
 */
#include <CLI/CLI.hpp>

#include <memory>

#include "app/commands.h"
#include "app/run_options.h"
#include "shell/game.h"

namespace app {

void AddRunCommand(CLI::App& cli) {
  // The parser keeps references to these fields and writes them after this function has returned;
  // the callback's copy of the pointer keeps them alive until then.
  auto flags = std::make_shared<RunFlags>();
  CLI::App* run = cli.add_subcommand("run", "Run the shell: start-up, content update, then the game's scripts");
  run->add_option("--package", flags->session.platform.package,
                  "Package content: a folder, or the package zip with --platform android");
  run->add_option("--data", flags->session.platform.data,
                  "Writable data directory (default: $XDG_DATA_HOME/cove_game/)");
  run->add_option("--persistent", flags->session.platform.persistent,
                  "Engine storage for preferences and logs (default: $XDG_DATA_HOME/cove)");
  run->add_option("--platform", flags->session.platform.platform, "windows (desktop), android, ios or webgl")
      ->capture_default_str();
  run->add_option("--server", flags->server,
                  "Content server base URL on desktop (default: the build setting COVE_TEST_SERVER)");
  const PlayOptions play = AddPlayOptions(*run, *flags);
  run->footer(
      "Exit status: 0 once the game's scripts started (Main and Game.OnInitOK ran); 1 when they did not, the "
      "--script failed or a --screenshot was not written, with the cause as the last line; 2 for wrong options.");
  run->callback([flags, play] {
    // Must come before RunGame, which reads the sound device and fixedStepGiven that Finish sets.
    play.Finish(*flags);
    if (RunParsedCommand()) ExitCode() = RunGame(*flags, StartOptionsOf(*flags), "cove run");
  });
}

}  // namespace app
