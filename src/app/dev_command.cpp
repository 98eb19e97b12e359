// `cove dev SRC`: the game of a content tree, running, taking in each save (app/dev_loop.h).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/commands.h"
#include "app/dev_loop.h"
#include "app/run_options.h"
#include "engine/io/md5.h"
#include "shell/game.h"

namespace app {

namespace fs = std::filesystem;

namespace {

struct DevFlags {
  RunFlags run;
  std::string src, work, signingKey;
  std::vector<std::string> trusted;
};

// $XDG_CACHE_HOME/cove/dev/<tree>-<digest of its path>: one per tree, outside it.
fs::path DefaultWork(const fs::path& src) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  fs::path base = cache && *cache ? fs::path(cache) : fs::path(home && *home ? home : "/tmp") / ".cache";
  const fs::path abs = fs::weakly_canonical(fs::absolute(src));
  return base / "cove/dev" / (abs.filename().string() + "-" + engine::Md5Hex(abs.string()).substr(0, 8));
}

int Dev(DevFlags& f) {
  DevOptions o;
  o.src = fs::absolute(f.src);
  o.work = f.work.empty() ? DefaultWork(f.src) : fs::absolute(f.work);
  o.signingKey = f.signingKey;
  o.trustedKeys.assign(f.trusted.begin(), f.trusted.end());
  auto loop = std::make_shared<DevLoop>(o);
  std::string error;
  if (!loop->Prepare(error)) {
    std::fprintf(stderr, "cove dev: %s\n", error.c_str());
    return 1;
  }
  std::printf("cove dev: %s packed into %s, served on %s; watching for changes\n", o.src.c_str(), o.work.c_str(),
              loop->ServerUrl().c_str());
  std::fflush(stdout);
  f.run.platform.package = loop->Package().string();
  f.run.platform.data = loop->Data().string();
  f.run.platform.persistent = loop->Persistent().string();
  f.run.server = loop->ServerUrl();
  shell::StartOptions start = StartOptionsOf(f.run);
  start.dev = true;
  return RunGame(f.run, start, "cove dev", [loop](engine::Engine&, shell::Game& game) {
    loop->Start(game);
    return loop;
  });
}

}  // namespace

void AddDevCommand(CLI::App& cli) {
  auto flags = std::make_shared<DevFlags>();
  CLI::App* dev =
      cli.add_subcommand("dev", "Develop a game: pack a content tree, run it, and take in every save while it runs");
  dev->add_option("SRC", flags->src, "Content tree (pack.json, lua/, bundles/, vrn_res/, Resources/)")
      ->required()
      ->check(CLI::ExistingDirectory);
  dev->add_option("--work", flags->work,
                  "Working folder: the packed trees and their cache, the data and persistent folders (default: "
                  "$XDG_CACHE_HOME/cove/dev/<tree>-<digest>)");
  auto* sign =
      dev->add_option("--sign", flags->signingKey,
                      "Sign each version with this Ed25519 private key (PEM), as cove pack --sign: the game then takes "
                      "only versions signed so")
          ->check(CLI::ExistingFile);
  dev->add_option("--trust", flags->trusted, "With --sign: a PEM public key the package trusts too (repeatable)")
      ->allow_extra_args(false)
      ->check(CLI::ExistingFile)
      ->needs(sign);
  const PlayOptions play = AddPlayOptions(*dev, flags->run);
  dev->footer(
      "A changed script module runs again in the running game (then Game.OnReload(modules)); a changed bundle is "
      "reopened and the panels made from it made again; anything else starts the game's scripts again. A mistake "
      "is shown over the game, which runs on with its last good content. Exit status as cove run.");
  dev->callback([flags, play] {
    play.Finish(flags->run);
    if (RunParsedCommand()) ExitCode() = Dev(*flags);
  });
}

}  // namespace app
