#pragma once
// The cove command line: one subcommand per job (run, exec, pack, serve...).
#include <iosfwd>

namespace app {

// Parses the words and runs the command they name; the process's exit status.
int RunCli(int argc, char** argv);
// Parses the words as RunCli does, without running the command: the status of a refusal
// (2 for wrong words) or 0, with what would be printed.
int ParseCli(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace app
