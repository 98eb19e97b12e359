// `cove dev SRC`: the game of a content tree, running, taking in each save (serve/dev_loop.h).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/commands.h"
#include "app/run_options.h"
#include "serve/dev_loop.h"
#include "shell/game.h"

namespace app {

namespace fs = std::filesystem;

namespace {

struct DevFlags {
  RunFlags run;
  std::string src, work, signingKey;
  std::vector<std::string> trusted;
};

// Prepares the loop first, then runs the game against its server; a failed Prepare returns 1
// before a game is started.
int Dev(DevFlags& f) {
  serve::DevOptions o;
  o.src = fs::absolute(f.src);
  o.work = f.work.empty() ? serve::DefaultWorkFolder(f.src) : fs::absolute(f.work);
  o.signingKey = f.signingKey;
  o.trustedKeys.assign(f.trusted.begin(), f.trusted.end());
  auto loop = std::make_shared<serve::DevLoop>(o);
  std::string error;
  if (!loop->Prepare(error)) {
    std::fprintf(stderr, "cove dev: %s\n", error.c_str());
    return 1;
  }
  std::printf("cove dev: %s packed into %s, served on %s; watching for changes\n", o.src.c_str(), o.work.c_str(),
              loop->ServerUrl().c_str());
  // Piped output is buffered in blocks, so without the flush a reader might not see this line
  // while the game runs.
  std::fflush(stdout);
  // These replace whatever the play options put in the same fields, and must be set before
  // StartOptionsOf reads f.run.
  f.run.session.platform.package = loop->Package().string();
  f.run.session.platform.data = loop->Data().string();
  f.run.session.platform.persistent = loop->Persistent().string();
  f.run.server = loop->ServerUrl();
  shell::StartOptions start = StartOptionsOf(f.run);
  start.dev = true;
  return RunGame(f.run, start, "cove dev", [loop](shell::Game& game) {
    serve::DevTarget target;
    // taken is copied into the reload's callback, so it can still be called after takeIn has
    // returned; game is held by reference and must outlive the target.
    target.takeIn = [&game](bool restart, serve::DevTarget::Taken taken) {
      game.Reload(restart, [taken](const shell::ReloadResult& r) { taken(r.ok, r.summary); });
    };
    target.showProblem = [&game](const std::string& title, const std::string& text) { game.ShowProblem(title, text); };
    loop->Start(std::move(target));
    // Returning the shared pointer lets the caller keep the loop alive after this function ends.
    return loop;
  });
}

}  // namespace

void AddDevCommand(CLI::App& cli) {
  // The options write into these flags by reference after this function has returned; the
  // callback's copy of the pointer keeps them alive.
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
  // A vector option would take several words after one --trust; with extra words off, '--trust
  // a.pem game' leaves game to be SRC.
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
    // Finish runs even when the command line is only checked, so what it refuses is refused there
    // too; Dev alone is skipped.
    play.Finish(flags->run);
    if (RunParsedCommand()) ExitCode() = Dev(*flags);
  });
}

}  // namespace app
