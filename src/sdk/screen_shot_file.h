#pragma once
// Screen captures written for the SDK: the finished frame as JPEG, at a path below the
// writable data directory. The path comes from outside (an SDK message), so it is only ever
// joined under the data directory and refused when it would leave it.
#include <string>

namespace qelsdk {

// Data directory + rel, normalised. Empty, with the reason in `reason`, when rel is empty,
// absolute or climbs out of the data directory.
std::string PathUnderDataDirectory(const std::string& rel, std::string& reason);

// Captures the screen and writes the JPEG to `fullPath` (temporary file, then rename),
// replacing any file there. Throws std::runtime_error when the file cannot be written.
void WriteScreenJpeg(const std::string& fullPath);

}  // namespace qelsdk
