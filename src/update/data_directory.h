#pragma once
// The data directory is wiped and unpacked again when the package changes. On a phone it is
// the game's own folder; on a desktop it is whatever `--data` names, so the shell marks the
// directories it made or unpacked into and wipes only those: a mistyped path to someone's
// files is refused, never emptied.
#include <filesystem>

namespace Tessel {

class DataDirectory {
 public:
  // The file that marks a directory as the shell's own.
  static constexpr const char* kMarkName = ".cove-data";

  static bool IsMarked(const std::filesystem::path& dir);
  // Writes the mark; throws std::runtime_error with the system's cause when it cannot.
  static void Mark(const std::filesystem::path& dir);
  // Creates `dir` when missing and marks it when it is new or empty (an unmarked directory
  // with files in it is left as it is).
  static void CreateMarked(const std::filesystem::path& dir);
  // Leaves `dir` existing, empty and marked: a marked directory is emptied, a missing or empty
  // one is created and marked. Throws std::runtime_error naming `dir` when it holds files but
  // carries no mark (nothing is deleted then), or with the system's cause when a step fails.
  static void ResetForUnpack(const std::filesystem::path& dir);
};

}  // namespace Tessel
