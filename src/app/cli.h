#pragma once
// The cove command line: one subcommand per job (run, exec, pack, serve...).
namespace CLI {
class App;
}

namespace app {
int RunCli(int argc, char** argv);
}
