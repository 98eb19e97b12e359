#pragma once
// The temporary files of downloads into a file. A download writes into "NAME.part-PID-N"
// beside its target and renames it when done, so a failed transfer leaves no target file;
// a process killed mid-transfer leaves the temporary behind.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// A fresh temporary's path for `target`: this process's id and a counter, so two transfers
// of one target (in this process or another) never share it.
std::string DownloadTemporaryFor(const std::filesystem::path& target);

// Removes, under `dir`, every download temporary of another process (this one's may belong
// to a transfer still running) and returns how many went. Errors are skipped: the next run
// tries again.
size_t RemoveStaleDownloadTemporaries(const std::filesystem::path& dir);

}  // namespace engine
