#pragma once
// "version.txt" and "buildversion.txt".
//
// Stored copy (data directory, package): "<newver>|<GameVersion>" without a line end; only
// field 0, the content version, is read back. Server copy: the same two fields, then review
// entries "<sub-channel>:<buildversion text>", all "|"-separated on one line. A missing
// GameVersion reads as "0". "buildversion.txt" is an opaque text compared as a whole.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel {

class VersionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ServerVersion {
  int64_t newver = 0;
  std::string gameVersion = "0";
  std::vector<std::string> channels;  // review entries, fields 2 and later, untrimmed
};

// Field 0 of a version text as a 64-bit integer (blanks around it allowed). Text that is
// not a number, or out of range, is a VersionError naming `source`.
int64_t ParseContentVersion(std::string_view text, std::string_view source = "version.txt");
// Field 1, or "0" when there is none.
std::string GameVersionField(std::string_view text);
// Fields 2 to the last, in order (empty with fewer than 3 fields).
std::vector<std::string> ReviewEntries(std::string_view text);
// All three of the above.
ServerVersion ParseServerVersion(std::string_view text, std::string_view source = "server version.txt");

// The stored form: "1007|1000".
std::string FormatStoredVersion(int64_t newver, std::string_view gameVersion);

// An update is needed only when the stored version is older than the server's.
inline bool NeedsUpdate(int64_t storedVersion, int64_t serverVersion) { return storedVersion < serverVersion; }

// The build is under store review when an entry equals subChannel + ":" + buildVersion
// exactly (no trimming: "buildversion.txt" carries no line end).
bool IsUnderReview(const std::vector<std::string>& channels, std::string_view subChannel,
                   std::string_view buildVersion);

// Two "buildversion.txt" texts name the same package build (ordinal, case-sensitive).
inline bool SameBuild(std::string_view a, std::string_view b) { return a == b; }

}  // namespace Tessel
