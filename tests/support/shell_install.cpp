// Installs the assembled shell (shell::Install) before any test runs, as the cove program does
// at start, so framework-level tests meet the same start-up list and bound classes. Linked as
// an object file into every test program above the engine: a static initialiser in a static
// library would be dropped unreferenced.
#include "shell/shell.h"

namespace {
const bool installed = (shell::Install(), true);
}  // namespace
