#pragma once
// Each subcommand of `cove` registers itself on the root app. One file per verb.
namespace CLI { class App; }

namespace app {
void AddRunCommand(CLI::App& cli);
}  // namespace app
