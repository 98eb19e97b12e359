#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "app/commands.h"
#include "app/screenshot_paths.h"
#include "engine/core/build_info.h"

namespace app {

namespace {

// Wrong words on the command line end with status 2, as for other Unix tools, and the
// message names the (sub)command that refused them.
constexpr int kUsageStatus = 2;

// "cove run", "cove pack scripts": the deepest command the parser had entered.
std::string CommandPath(CLI::App& cli) {
  std::string path = "cove";
  for (CLI::App* a = &cli; !a->get_subcommands().empty();) {
    a = a->get_subcommands().front();
    path += " " + a->get_name();
  }
  return path;
}

bool IsCommand(CLI::App& cli, const std::string& word) {
  for (const CLI::App* sub : cli.get_subcommands([](const CLI::App*) { return true; }))
    if (sub->get_name() == word) return true;
  return false;
}

}  // namespace

int& ExitCode() {
  static int code = 0;
  return code;
}

int RunCli(int argc, char** argv) {
  NoteCommandLineDirectories(argc, argv);
  CLI::App cli{"cove: client shell for Lua-scripted games"};
  cli.set_version_flag("--version", std::string("cove ") + engine::AppVersion());
  cli.require_subcommand(0, 1);
  AddRunCommand(cli);
  AddServeCommand(cli);
  AddPackCommand(cli);
  AddExecCommand(cli);
  cli.footer("Run 'cove COMMAND --help' for the options of a command.");  // after them: they would inherit it
  if (argc > 1 && argv[1][0] != '-' && !IsCommand(cli, argv[1])) {
    std::fprintf(stderr, "cove: unknown command '%s' (run, serve, pack, exec; see cove --help)\n", argv[1]);
    return kUsageStatus;
  }
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return cli.exit(e);  // --help, --version
    const std::string who = CommandPath(cli);
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for its options.\n", who.c_str(), e.what(), who.c_str());
    return kUsageStatus;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", CommandPath(cli).c_str(), e.what());
    return 1;
  }
  if (cli.get_subcommands().empty()) {
    std::fprintf(stderr, "%s\ncove: give a command (run, serve, pack, exec)\n", cli.help().c_str());
    return kUsageStatus;
  }
  return ExitCode();
}

}  // namespace app
