#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace app {

int RunCli(int argc, char** argv) {
  CLI::App cli{"cove: client shell for Lua-scripted games"};
  cli.set_version_flag("--version", std::string("cove ") + COVE_APP_VERSION);
  cli.require_subcommand(1);
  CLI11_PARSE(cli, argc, argv);
  return 0;
}

}  // namespace app
