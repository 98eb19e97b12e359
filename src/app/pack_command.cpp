// `cove pack`: the packing side. `cove pack SRC OUT` packs a whole content tree into the
// package and server trees; `cove pack scripts SRC OUT` turns a scripts tree into scrambled
// script bundles only.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "pack/pack_content.h"
#include "pack/pack_scripts.h"
#include "shell/shell.h"

namespace app {

namespace {

void AddPackScripts(CLI::App& pack) {
  auto* cmd =
      pack.add_subcommand("scripts", "Pack a scripts tree into scrambled script bundles (OUT/lua/*.assetbundle)");
  static std::string src, out;
  cmd->add_option("SRC", src, "Scripts folder (Main.lua, Logic/...)")->required()->check(CLI::ExistingDirectory);
  cmd->add_option("OUT", out, "Output folder; bundles go to OUT/lua/")->required();
  cmd->callback([] {
    if (!RunParsedCommand()) return;
    // The key comes from the same setting as the shell's (COVE_PASSWORD or the build
    // default), never from the command line, and is never printed.
    pack::PackScriptsReport report;
    std::string error;
    if (!pack::PackScripts(src, out, shell::ScriptBundleKey(), report, error)) {
      std::fprintf(stderr, "cove pack scripts: %s\n", error.c_str());
      ExitCode() = 1;
      return;
    }
    std::printf("packed %d scripts into %zu bundles below %s/lua\n", report.scripts, report.bundles.size(),
                out.c_str());
    ExitCode() = 0;
  });
}

}  // namespace

// `cove pack SRC OUT`: the whole content tree -> OUT/package and OUT/server.
void AddPackContent(CLI::App& pack) {
  static std::string src, out, signingKey;
  static std::vector<std::string> trusted;
  static bool noCache;
  static long long contentVersion;
  noCache = false;  // the command line is parsed afresh each time (ParseCli)
  contentVersion = -1;
  pack.add_option("SRC", src, "Content tree (pack.json, lua/, bundles/, vrn_res/, Resources/)");
  pack.add_option("OUT", out, "Output folder: OUT/package and OUT/server");
  // A path, never the key itself: the key stays in its file and out of every log.
  pack.add_option("--sign", signingKey,
                  "Ed25519 private key (PEM, as openssl genpkey -algorithm ed25519 writes it): sign the server's "
                  "version.txt and files.txt (.sig beside them) and put its public key into the package (update.pub)");
  pack.add_option("--trust", trusted,
                  "With --sign: a PEM public key the package trusts too (repeatable; for rotating keys)")
      ->allow_extra_args(false);  // one file per --trust: the words after it stay SRC and OUT
  pack.add_option("--content-version", contentVersion,
                  "Write this content version instead of pack.json's (a development loop's next version)")
      ->check(CLI::NonNegativeNumber);
  pack.add_flag("--no-cache", noCache,
                "Pack everything anew instead of taking what is unchanged from the last pack into OUT "
                "(OUT/.pack-cache; the output is the same bytes either way), and drop that cache");
  pack.callback([&pack] {
    if (!pack.get_subcommands().empty()) return;
    if (src.empty() || out.empty())  // a wrong command line, told as the parser tells one
      throw CLI::RequiredError("SRC and OUT are required (or a subcommand)", CLI::ExitCodes::RequiredError);
    if (!RunParsedCommand()) return;
    pack::PackContentOptions options;
    options.key = shell::ScriptBundleKey();
    // Templates are checked against the component types the shell knows.
    shell::RegisterComponentTypes();
    options.signingKey = signingKey;
    options.trustedKeys.assign(trusted.begin(), trusted.end());
    options.cache = !noCache;
    if (contentVersion >= 0) options.version = contentVersion;
    pack::PackContentReport report;
    std::string error;
    if (!pack::PackContent(src, out, options, report, error)) {
      std::fprintf(stderr, "cove pack: %s\n", error.c_str());
      ExitCode() = 1;
      return;
    }
    for (const std::string& w : report.warnings) std::fprintf(stderr, "cove pack: warning: %s\n", w.c_str());
    std::printf(
        "packed version %lld (folder %s): %d scripts, %zu bundles (%d unchanged), %zu manifest lines into %s/package "
        "and "
        "%s/server\n",
        report.version, report.gameVersion.c_str(), report.scripts, report.bundles.size(), report.unchangedBundles,
        report.manifestLines, out.c_str(), out.c_str());
    if (report.trustedKeys > 0)
      std::printf("signed version.txt and files.txt; the package trusts %zu key(s) (update.pub)\n", report.trustedKeys);
    ExitCode() = 0;
  });
}

void AddPackCommand(CLI::App& cli) {
  CLI::App* pack = cli.add_subcommand("pack", "Pack content: the whole content tree (SRC OUT), or script bundles only");
  pack->require_subcommand(0, 1);
  pack->footer(
      "Scripts are scrambled with the key of COVE_PASSWORD (8 lowercase letters), else the build's default; the "
      "shell must run with the same key.");
  AddPackScripts(*pack);
  AddPackContent(*pack);
}

}  // namespace app
