/*
 * Adds the serve subcommand to the command line and runs the server behind it. Parsing writes into
 * one shared flag record, which the subcommand's callback passes on to be copied into the server's
 * options. An exception from the server becomes a message on stderr and exit code 1.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "serve/dev_server.h"

namespace app {

namespace {

struct ServeFlags {
  std::string dir;
  std::string host = "127.0.0.1";
  int port = 8088;
  bool quiet = false;
  std::string tlsCert, tlsKey;
};

int Serve(const ServeFlags& f) {
  serve::DevServerOptions options;
  options.root = f.dir;
  options.host = f.host;
  options.port = f.port;
  options.accessLog = !f.quiet;
  options.tlsCert = f.tlsCert;
  options.tlsKey = f.tlsKey;
  try {
    serve::ServeUntilStopSignal(options, [&f](const serve::DevServer& server) {
      std::printf("serving %s on %s\n", f.dir.c_str(), server.BaseUrl().c_str());
      // Piped output is block-buffered: without the flush a reader would not see the address yet.
      std::fflush(stdout);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cove serve: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

void AddServeCommand(CLI::App& cli) {
  // The options are bound to these fields by reference and parsing happens after this function has
  // returned, so the callback's copy of the pointer has to keep the record alive.
  auto flags = std::make_shared<ServeFlags>();
  CLI::App* serve = cli.add_subcommand("serve", "Serve a content-server tree over HTTP (or HTTPS) for development");
  serve->add_option("DIR", flags->dir, "Server tree (as written by cove pack)")->required();
  serve->add_option("--port", flags->port, "Port; 0 picks a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  serve->add_option("--host", flags->host, "Address to listen on")->capture_default_str();
  serve->add_flag("--quiet", flags->quiet, "No access log");
  auto* cert = serve->add_option("--tls-cert", flags->tlsCert, "Serve HTTPS with this certificate (chain), PEM")
                   ->check(CLI::ExistingFile);
  auto* key =
      serve->add_option("--tls-key", flags->tlsKey, "The certificate's private key, PEM")->check(CLI::ExistingFile);
  // Needed both ways: either option alone is a parse error, both or neither pass.
  cert->needs(key);
  key->needs(cert);
  serve->callback([flags] {
    if (RunParsedCommand()) ExitCode() = Serve(*flags);
  });
}

}  // namespace app
