#pragma once
// Each subcommand of `cove` registers itself on the root app, one file per verb. A
// subcommand's callback does its job and stores the process status in ExitCode().
namespace CLI {
class App;
}

namespace app {
int& ExitCode();
// Whether a command the words name does its job once parsed; false while the command line
// is only parsed (ParseCli), so that nothing runs, writes or listens.
bool& RunParsedCommand();

void AddRunCommand(CLI::App& cli);
void AddServeCommand(CLI::App& cli);
void AddPackCommand(CLI::App& cli);
void AddExecCommand(CLI::App& cli);
void AddGameServerCommand(CLI::App& cli);
void AddDevCommand(CLI::App& cli);
}  // namespace app
