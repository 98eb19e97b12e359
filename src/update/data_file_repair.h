#pragma once
// A file of the data directory that does not open (a bundle that is no zip, cut short or
// overwritten) survives every restart on its own: the update's change check trusts the
// stored "files.txt", which still says the file is current. When one fails to open it is
// checked against its stored line, and when its MD5 differs it is mended: the package's copy
// is taken when that is the file the line names; otherwise the file and its line go, so the
// next update check fetches it again (the package's older copy serves meanwhile).
#include <string>

namespace Tessel {

// The path to open in place of `path` (the same path once mended, or the package's copy),
// or empty when the file is not one of the data directory's, has no stored line, matches it
// (the content itself is broken) or nothing better is there. Every step is in the log.
std::string RepairDataFile(const std::string& path);

}  // namespace Tessel
