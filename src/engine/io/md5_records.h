#pragma once
// Digests taken while files were received, kept with the file's identity (path, size,
// modification time), so that hashing a file just downloaded costs a stat, not a read.
// A file changed since (other size or time) is not answered from here. Thread-safe.
#include <optional>
#include <string>

namespace engine::Md5Records {

// Keeps `md5` for the file as it is on disk now (nothing when it cannot be read).
void Remember(const std::string& path, const std::string& md5);
// The kept digest when the file is unchanged since it was remembered.
std::optional<std::string> Lookup(const std::string& path);
void Forget(const std::string& path);

}  // namespace engine::Md5Records
