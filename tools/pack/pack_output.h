#pragma once
// The new package and server trees of a pack: built beside them in OUT/.pack-tmp and swapped
// into place whole once complete, so a reader (the development server, a shell on the
// package) sees the old trees or the new, and a failed pack leaves the old ones. A file whose
// bytes are at its path in the last output already (same key, status as recorded) is
// hard-linked from there instead of written again.
#include <filesystem>
#include <string>
#include <vector>

#include "pack/pack_cache.h"

namespace pack {

// One file of the output: what it was made from, its digest and size for the manifest, and
// either its bytes or the file of the last output that holds them.
struct OutputFile {
  std::string key;
  std::string md5;
  int64_t size = 0;
  std::string bytes;
  std::string from;  // below OUT; empty when `bytes` are to be written
};

// The key of a file that is its bytes as they are (a copy, a generated text).
std::string ContentKeyOfDigest(const std::string& sha);
// A file made of these bytes, keyed by their digest.
OutputFile ContentFile(std::string bytes);
// The same, found in the last output when it holds these bytes.
OutputFile ReusedOrContent(const std::filesystem::path& out, PackCache& cache, std::string bytes);

class OutputTrees {
 public:
  OutputTrees(std::filesystem::path out, PackCache& cache);
  ~OutputTrees();  // removes the staging folder (and, after Commit, the old trees in it)
  OutputTrees(const OutputTrees&) = delete;
  OutputTrees& operator=(const OutputTrees&) = delete;

  // Makes the staging folder; false with the reason.
  bool Begin(std::string& error);
  // Puts `file` at each of `paths` (below OUT: "package/…", "server/…"), each a file of its
  // own; false with the reason.
  bool Place(const std::vector<std::string>& paths, const OutputFile& file, std::string& error);
  // Swaps the new trees in and records what they hold in the cache; false with the reason.
  bool Commit(std::string& error);

 private:
  std::filesystem::path out_, tmp_;
  PackCache& cache_;
  std::vector<OutputRecord> placed_;
};

}  // namespace pack
