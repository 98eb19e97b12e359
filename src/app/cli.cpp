#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "app/commands.h"
#include "engine/core/build_info.h"

namespace app {

int& ExitCode() {
  static int code = 0;
  return code;
}

int RunCli(int argc, char** argv) {
  CLI::App cli{"cove: client shell for Lua-scripted games"};
  cli.set_version_flag("--version", std::string("cove ") + engine::AppVersion());
  cli.require_subcommand(1);
  AddRunCommand(cli);
  AddServeCommand(cli);
  AddPackCommand(cli);
  AddExecCommand(cli);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cove: error: %s\n", e.what());
    return 1;
  }
  return ExitCode();
}

}  // namespace app
