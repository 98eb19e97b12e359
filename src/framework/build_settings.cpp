/*
 * Returns two macros supplied by the build as C strings.
 */
#include "framework/build_settings.h"

namespace Tessel::BuildSettings {
const char* DefaultPassword() { return COVE_DEFAULT_PASSWORD; }
const char* DesktopServer() { return COVE_TEST_SERVER; }
}  // namespace Tessel::BuildSettings
