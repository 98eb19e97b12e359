#pragma once
// The shell's build-time defaults (CMake cache values). Only build_settings.cpp sees the
// defines, so changing one recompiles that one file rather than every includer.
namespace Tessel::BuildSettings {
// The script-bundle key the content is packed with by default (COVE_PASSWORD).
const char* DefaultPassword();
// The content server on desktop (COVE_TEST_SERVER).
const char* DesktopServer();
}  // namespace Tessel::BuildSettings
