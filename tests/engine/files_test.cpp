// The shared file helpers: the relative-path guard every outside path goes through, and the
// whole-file reader.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/files.h"
#include "support/test_dirs.h"

namespace {

// Checks which relative paths are let through, that joining under a root throws on an escape, and
// that file bytes survive a write and a read. CheckRelativePath returns a problem text, empty when
// the path is fine.
TEST(Files, RelativePathGuardAcceptsNamesWithDotsAndRefusesEscapes) {
  struct Case {
    std::string path;
    bool ok;
  };
  // What counts is where the steps lead: "a/../b" goes down one and up one, then names b, while
  // "a/../../b" climbs above the root. "a/.." and "." stay inside but name only the root itself.
  const Case cases[] = {
      {"a/b.txt", true},
      {"a..b", true},
      {"..a/b", true},
      {"a/../b", true},
      {"lua\\x.lua", true},
      {"./a", true},
      {"", false},
      {"..", false},
      {"../b", false},
      {"a/../../b", false},
      {"/etc/passwd", false},
      {"\\x", false},
      {"C:/x", false},
      {"a/..", false},
      {".", false},
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::CheckRelativePath(c.path).empty(), c.ok)
        << "\"" << c.path << "\": " << engine::CheckRelativePath(c.path);
  EXPECT_EQ(engine::JoinUnderRoot("/data", "a..b/c"), std::filesystem::path("/data/a..b/c"));
  EXPECT_THROW(engine::JoinUnderRoot("/data", "a/../../etc"), engine::UnsafePathError);
}

TEST(Files, ReadFileGivesTheBytesOrTheReason) {
  testing_support::TempDir dir;
  const std::string bytes("one\0two\r\n", 9);
  std::string error;
  ASSERT_TRUE(engine::WriteFileAtomic(dir / "sub/f.bin", bytes, &error)) << error;
  std::string out;
  ASSERT_TRUE(engine::ReadFile(dir / "sub/f.bin", out, &error)) << error;
  EXPECT_EQ(out, bytes);

  // Preset to show that a failed read leaves the caller's string alone.
  out = "kept";
  EXPECT_FALSE(engine::ReadFile(dir / "missing", out, &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_EQ(out, "kept");
  EXPECT_FALSE(engine::ReadFile(dir / "sub", out, &error));  // a folder reads as nothing: refused
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  // Cut at the NUL, this path would name the existing f.bin and the read would succeed.
  EXPECT_FALSE(engine::ReadFile(dir / "sub/f.bin" + std::string("\0x", 2), out, &error));
}

}  // namespace
