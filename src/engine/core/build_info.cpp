/*
 * Returns the COVE_APP_VERSION define; without it this does not compile.
 */
#include "engine/core/build_info.h"

namespace engine {
const char* AppVersion() { return COVE_APP_VERSION; }
}  // namespace engine
