// `cove pack`: the packing side. `cove pack scripts SRC OUT` turns a scripts tree into
// scrambled script bundles; further verbs sit beside it as subcommands of `pack`.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/commands.h"
#include "framework/app_const.h"
#include "pack/pack_scripts.h"

namespace app {

namespace {

void AddPackScripts(CLI::App& pack) {
  auto* cmd = pack.add_subcommand("scripts", "Pack a scripts tree into scrambled script bundles (OUT/lua/*.assetbundle)");
  static std::string src, out;
  cmd->add_option("SRC", src, "Scripts folder (Main.lua, Logic/...)")->required()->check(CLI::ExistingDirectory);
  cmd->add_option("OUT", out, "Output folder; bundles go to OUT/lua/")->required();
  cmd->callback([] {
    // The key comes from the same setting as the shell's (COVE_PASSWORD or the build
    // default), never from the command line, and is never printed.
    Tessel::AppConst::LoadSettings();
    pack::PackScriptsReport report;
    std::string error;
    if (!pack::PackScripts(src, out, Tessel::AppConst::password, report, error)) {
      std::fprintf(stderr, "cove pack scripts: %s\n", error.c_str());
      ExitCode() = 1;
      return;
    }
    std::printf("packed %d scripts into %zu bundles below %s/lua\n", report.scripts, report.bundles.size(), out.c_str());
    ExitCode() = 0;
  });
}

}  // namespace

void AddPackCommand(CLI::App& cli) {
  CLI::App* pack = cli.add_subcommand("pack", "Pack content: script bundles, asset bundles, manifests");
  pack->require_subcommand(1);
  AddPackScripts(*pack);
}

}  // namespace app
