/*
 * Guards a recursive delete with a mark file: a directory that holds files but no mark is refused
 * before anything is removed. ResetForUnpack checks, wipes, recreates and marks in that order,
 * while CreateMarked never deletes. No state is kept between calls; the mark on disk carries the
 * decision to later runs.
 */
#include "update/data_directory.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace Tessel {

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& dir, const std::error_code& ec) {
  throw std::runtime_error(what + " " + dir.string() + ": " + ec.message());
}

// False also when the directory cannot be read, so look at ec before taking false to mean it holds
// files.
bool IsEmptyDirectory(const fs::path& dir, std::error_code& ec) {
  fs::directory_iterator it(dir, ec);
  return !ec && it == fs::directory_iterator();
}

}  // namespace

// A failed lookup counts as unmarked, which leans towards refusing the wipe.
bool DataDirectory::IsMarked(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / kMarkName, ec);
}

void DataDirectory::Mark(const fs::path& dir) {
  std::ofstream out(dir / kMarkName, std::ios::binary | std::ios::trunc);
  out << "The cove shell made this data directory and may delete everything in it.\n";
  // Closing flushes the buffered text, so a write error may show only now; test the stream
  // afterwards.
  out.close();
  if (!out) {
    // The stream keeps no cause; errno still holds the failed call's.
    Fail("cannot mark the data directory", dir, std::error_code(errno, std::generic_category()));
  }
}

void DataDirectory::CreateMarked(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) Fail("cannot create the data directory", dir, ec);
  if (!IsMarked(dir) && IsEmptyDirectory(dir, ec)) Mark(dir);
}

void DataDirectory::ResetForUnpack(const fs::path& dir) {
  std::error_code ec;
  const bool exists = fs::exists(dir, ec);
  if (ec) Fail("cannot look at the data directory", dir, ec);
  if (exists && !IsMarked(dir)) {
    const bool empty = IsEmptyDirectory(dir, ec);
    if (ec) Fail("cannot read the data directory", dir, ec);
    if (!empty)
      throw std::runtime_error("refusing to empty the data directory " + dir.string() +
                               ": it holds files and was not made by the shell (no " + kMarkName +
                               " in it); name an empty or new directory");
  }
  if (exists) {
    fs::remove_all(dir, ec);
    if (ec) Fail("cannot empty the data directory", dir, ec);
  }
  // remove_all took the directory itself and its mark, so both are made anew.
  fs::create_directories(dir, ec);
  if (ec) Fail("cannot create the data directory", dir, ec);
  Mark(dir);
}

}  // namespace Tessel
