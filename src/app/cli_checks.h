#pragma once
// Checks shared by the subcommands' options, with messages a user can act on.
#include <CLI/CLI.hpp>

namespace shell {
struct PlatformOptions;
}

namespace app {

// A number above 0 ("--frames: must be a number above 0, not '-3'"); the option's own type
// still decides whether a fraction is allowed.
CLI::Validator AboveZero();
// HOST:PORT with a port from 1 to 65535 ("--game-server: HOST:PORT expected, not 'x'").
CLI::Validator HostPort();

// The --screen WxH and --dpi N options of the commands that start the shell: a wrong value is
// a wrong word on the command line (status 2), refused before anything starts.
void AddScreenOptions(CLI::App& command, shell::PlatformOptions& platform);

}  // namespace app
