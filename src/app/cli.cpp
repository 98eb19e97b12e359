#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <ostream>
#include <string>

#include "app/commands.h"
#include "shell/screenshot_paths.h"
#include "shell/shell.h"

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

bool& RunParsedCommand() {
  static bool run = true;
  return run;
}

namespace {

// The commands are made afresh for each parse; with `runCommand` false they only check
// their words.
int Cli(int argc, char** argv, bool runCommand, std::ostream& out, std::ostream& err) {
  shell::NoteCommandLineDirectories(argc, argv);
  RunParsedCommand() = runCommand;
  ExitCode() = 0;
  CLI::App cli{"cove: client shell for Lua-scripted games"};
  cli.set_version_flag("--version", shell::VersionText());
  cli.require_subcommand(0, 1);
  AddRunCommand(cli);
  AddServeCommand(cli);
  AddPackCommand(cli);
  AddExecCommand(cli);
  AddGameServerCommand(cli);
  AddDevCommand(cli);
  cli.footer("Run 'cove COMMAND --help' for the options of a command.");  // after them: they would inherit it
  if (argc > 1 && argv[1][0] != '-' && !IsCommand(cli, argv[1])) {
    err << "cove: unknown command '" << argv[1] << "' (run, dev, serve, pack, exec; see cove --help)\n";
    return kUsageStatus;
  }
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return cli.exit(e, out, err);  // --help
    const std::string who = CommandPath(cli);
    err << who << ": " << e.what() << "\nRun '" << who << " --help' for its options.\n";
    return kUsageStatus;
  } catch (const std::exception& e) {
    err << CommandPath(cli) << ": " << e.what() << "\n";
    return 1;
  }
  if (cli.get_subcommands().empty()) {
    err << cli.help() << "\ncove: give a command (run, dev, serve, pack, exec)\n";
    return kUsageStatus;
  }
  return ExitCode();
}

}  // namespace

int RunCli(int argc, char** argv) { return Cli(argc, argv, true, std::cout, std::cerr); }

int ParseCli(int argc, char** argv, std::ostream& out, std::ostream& err) { return Cli(argc, argv, false, out, err); }

}  // namespace app
