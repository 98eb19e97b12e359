#pragma once
// The application version the build was configured with (CMake COVE_APP_VERSION). Only
// build_info.cpp sees the define, so changing the version recompiles that one file.
namespace engine {
const char* AppVersion();
}
