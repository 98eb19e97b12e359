/*
 * Adds the game-server subcommand and runs the server in this process. Parsing fills a shared
 * Options, and the callback hands it to ServeGame, whose result becomes the exit code.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "game_server/game_server.h"

namespace app {

namespace {

int ServeGame(const game_server::Options& o) {
  game_server::GameServer server(o);
  try {
    server.Listen();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cove game-server: %s\n", e.what());
    return 1;
  }
  // Prints the server's own port, since with --port 0 the option does not tell which was picked.
  // The flush gets the line to a piped reader before Run starts.
  std::printf("game server on %s:%d\n", o.host.c_str(), server.port());
  std::fflush(stdout);
  server.Run();
  return 0;
}

}  // namespace

void AddGameServerCommand(CLI::App& cli) {
  auto options = std::make_shared<game_server::Options>();
  CLI::App* cmd =
      cli.add_subcommand("game-server", "Run the demo's game server (login, server list, world chat, matches)");
  cmd->add_option("--port", options->port, "Port; 0 picks a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  cmd->add_option("--host", options->host, "Address to listen on")->capture_default_str();
  cmd->callback([options] {
    if (RunParsedCommand()) ExitCode() = ServeGame(*options);
  });
}

}  // namespace app
