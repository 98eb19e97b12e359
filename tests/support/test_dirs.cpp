/*
 * Gives tests a folder of their own on disk and whole-file reads and writes that throw on failure,
 * so a broken set-up cannot pass unnoticed.
 */
#include "support/test_dirs.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "engine/io/files.h"

namespace testing_support {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "cove-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so `tmpl` holds the real name afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& p) {
  std::string bytes, error;
  if (!engine::ReadFile(p.string(), bytes, &error)) throw std::runtime_error(error);
  return bytes;
}

void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace testing_support
