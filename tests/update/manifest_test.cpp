/*
 * Checks the update manifest, the comparison that decides which files to fetch, the version texts
 * and the time token. Manifest texts are built inside the tests from fixed MD5 values, parsed, and
 * either queried directly or handed to FindChanges together with a temporary data directory.
 * FindChanges takes the stored manifest, the server's manifest and the directory, in that order,
 * and besides returning a list it creates folders and deletes stale files, so the tests look at
 * the disk as well as the result. Failures are expected as exceptions of a specific type, and for
 * bad lines the message text counts too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/io/md5.h"
#include "support/test_dirs.h"
#include "engine/io/files.h"
#include "update/update_files.h"
#include "update/update_manifest.h"
#include "update/version_file.h"

using namespace Tessel;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// These are the true digests of the one-byte texts "a" and "b", which matters wherever a test
// writes a real file: one holding "a" is current against a line carrying kMd5A and stale against
// kMd5B.
const std::string kMd5A = "0cc175b9c0f1b6a831c399e269772661";  // "a"
const std::string kMd5B = "92eb5ffee6ae2fec3ad71c777531578f";  // "b"

// Feeds three spellings of the same two lines through Parse and demands identical entries, so the
// line-end style and the last terminator can't change what is read.
TEST(UpdateManifest, LineEndsBlankPiecesAndFields) {
  // The second line pads its MD5 and size with spaces and has a fifth field; the first has
  // neither. One text therefore covers trimming, the optional group and the plain four-field form.
  std::string lf = "lua/lua.assetbundle|" + kMd5A +
                   "|1|lua/lua.assetbundle\n"
                   "ui_main.assetbundle| " +
                   kMd5B + " | 2048 |ui_main.assetbundle|inGame\n";
  // An empty line sits between the two entries here. Size() must still be 2, so an empty piece
  // between line ends is skipped instead of being read as a short line.
  std::string crlf = "lua/lua.assetbundle|" + kMd5A +
                     "|1|lua/lua.assetbundle\r\n\r\n"
                     "ui_main.assetbundle| " +
                     kMd5B + " | 2048 |ui_main.assetbundle|inGame\r\n";
  // The third variant cuts the final newline off the first text: the last entry has to be read
  // even when nothing terminates it.
  for (const std::string& text : {lf, crlf, lf.substr(0, lf.size() - 1)}) {
    UpdateManifest m = UpdateManifest::Parse(text);
    ASSERT_EQ(m.Size(), 2u) << text;
    const ManifestEntry& a = m.Entries()[0];
    EXPECT_EQ(a.Name(), "lua/lua.assetbundle");
    EXPECT_EQ(a.Md5(), kMd5A);
    EXPECT_EQ(a.size, 1);
    EXPECT_EQ(a.Path(), "lua/lua.assetbundle");
    EXPECT_EQ(a.Group(), "");
    const ManifestEntry& b = m.Entries()[1];
    // RawMd5() hands back the field as written while Md5() trims it, so comparisons have to use
    // Md5(), or " 92eb... " would differ from the same digest without spaces.
    EXPECT_EQ(b.RawMd5(), " " + kMd5B + " ") << "raw fields are kept untrimmed";
    EXPECT_EQ(b.Md5(), kMd5B);
    EXPECT_EQ(b.size, 2048);
    EXPECT_EQ(b.Group(), "inGame");
  }
  // Sizes are 64-bit.
  EXPECT_EQ(UpdateManifest::Parse("big|x|5000000000|big").Entries()[0].size, 5000000000LL);
}

// Runs each bad text through Parse and looks for a fragment of the message, so the line number,
// the offending value and the cause stay readable in the log. The second case marks a boundary: a
// line of three spaces is an error, unlike a wholly empty one. Line numbers count from 1, and a
// twenty-digit size is refused since it exceeds the 64-bit range.
TEST(UpdateManifest, BadLinesAreClearErrors) {
  struct Case {
    std::string text;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"a|b|1|a\nonly|three|fields\n", "files.txt line 2: expected at least 4 fields"},
           {"a|b|1|a\n   \n", "files.txt line 2: expected at least 4 fields"},
           {"a|b|12kb|a\n", "files.txt line 1: size \"12kb\" is not a decimal byte count"},
           {"a|b||a\n", "size \"\" is not a decimal"},
           {"a|b|-5|a\n", "size \"-5\""},
           {"a|b|99999999999999999999|a\n", "not a decimal byte count"},
           {"a|b|1|/etc/passwd\n", "path \"/etc/passwd\" refused: absolute path"},
           {"a|b|1|../outside\n", "path \"../outside\" refused: leaves its root directory"},
           {"a|b|1|lua/../../x\n", "leaves its root directory"},
           {"a|b|1|..\\..\\x\n", "leaves its root directory"},
           {"a|b|1|C:/Windows/x\n", "absolute path (drive letter)"},
           {"a|b|1| \n", "path \"\" refused: empty path"},
           {"a|b|1|lua/..\n", "names the root directory itself"},
           {"../a|b|1|a\n", "name \"../a\" refused"},
           {"/a|b|1|a\n", "name \"/a\" refused: absolute path"},
       }) {
    // Reaching the statement after Parse means the text was accepted, which is reported without
    // ending the loop. An exception of another type is not caught here and fails the test as a
    // whole.
    try {
      UpdateManifest::Parse(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ManifestError& e) {
      // The search is for a substring, so a case may list just the part of the message that
      // matters to it.
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // A path that goes down and back up but stays inside is fine.
  EXPECT_EQ(UpdateManifest::Parse("a|b|1|lua/../net/x\n").Entries()[0].Path(), "lua/../net/x");
  // The join resolves the dots by text: "lua/../net/x" steps into lua, back out, and ends at
  // /data/net/x. "../x" has nothing to step back out of below the root and throws.
  EXPECT_NO_THROW(engine::JoinUnderRoot("/data", "lua/../net/x"));
  EXPECT_EQ(engine::JoinUnderRoot("/data", "lua/../net/x"), std::filesystem::path("/data/net/x"));
  EXPECT_THROW(engine::JoinUnderRoot("/data", "../x"), engine::UnsafePathError);
}

// Covers the two selections a manifest offers, with one line per rule so that a wrong rule shows
// up as a specific extra or missing name.
TEST(UpdateManifest, UnpackAndBackgroundSelection) {
  UpdateManifest m = UpdateManifest::Parse(
      "tex_a.assetbundle|m|1|tex_a.assetbundle\n"              // plain: neither
      "tex_b.assetbundle|m|1|tex_b.assetbundle|inGame\n"       // background only
      "tex_c.assetbundle|m|1|tex_c.assetbundle|later\n"        // other group: neither
      "tex_d.assetbundle|m|1|tex_d.assetbundle|inGame|x\n"     // six fields: not background
      "proto.bytes|m|1|net/proto.bytes\n"                      // path under net/: unpacked
      "ui/lua/panel.assetbundle|m|1|ui_panel.assetbundle\n");  // "lua/" inside the name: unpacked
  std::vector<std::string> unpacked, background;
  for (auto* e : m.UnpackedOnFirstStart()) unpacked.push_back(e->Name());
  for (auto* e : m.BackgroundFiles()) background.push_back(e->Name());
  // Two different fields lead here. "proto.bytes" qualifies by its path under net/, while the
  // panel qualifies by "lua/" in its name although its path, "ui_panel.assetbundle", has no such
  // part. The order is the manifest's.
  EXPECT_EQ(unpacked, (std::vector<std::string>{"proto.bytes", "ui/lua/panel.assetbundle"}));
  // The group has to be "inGame" and the line has to have exactly five fields: tex_d carries the
  // right group, yet its sixth field keeps it out.
  EXPECT_EQ(background, (std::vector<std::string>{"tex_b.assetbundle"}));
}

// Covers lookups with duplicates, then writing a manifest over an existing file and reading it
// back, and last the checks made when an entry is built in code.
TEST(UpdateManifest, FindRepeatedPathWriteAndReadBack) {
  // The third line's path is " p1 " with spaces, so RepeatedPath() finds the clash with the first
  // line only if it compares trimmed paths. The repeated name "a" is no error at this stage;
  // lookup settles it.
  UpdateManifest m = UpdateManifest::Parse("a|first|1|p1\na|second|1|p2\nb|x|1| p1 \n");
  ASSERT_NE(m.Find("a"), nullptr);
  EXPECT_EQ(m.Find("a")->RawMd5(), "first") << "the first line of a repeated name wins";
  EXPECT_EQ(m.Find("c"), nullptr);
  EXPECT_EQ(m.RepeatedPath(), std::optional<std::string>("p1"));

  TempDir dir;
  UpdateManifest packed;
  packed.Add(ManifestEntry::Make("lua/lua.assetbundle", kMd5A, 1, "lua/lua.assetbundle"));
  packed.Add(ManifestEntry::Make("tex_x.assetbundle", kMd5B, 77, "tex_x.assetbundle", "inGame"));
  // A file is already there, so Save has to replace old content and not merely create a new file.
  WriteFile(dir / "files.txt", "old content");
  packed.Save(dir / "files.txt");
  std::string text = ReadFile(dir / "files.txt");
  // An entry made without a group is written with four fields and no trailing separator; the one
  // with a group gets a fifth.
  EXPECT_EQ(text, "lua/lua.assetbundle|" + kMd5A + "|1|lua/lua.assetbundle\ntex_x.assetbundle|" + kMd5B +
                      "|77|tex_x.assetbundle|inGame\n");
  EXPECT_EQ(UpdateManifest::Load(dir / "files.txt").Serialize(), text);
  // Adds 1 for each regular file found, so a total of 1 means that files.txt itself is the sole
  // file in the directory after saving.
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";

  // Make applies the rules Parse applies. A "|" inside a name would otherwise be written out and
  // read back as an extra field, shifting everything after it.
  EXPECT_THROW(ManifestEntry::Make("a|b", kMd5A, 1, "a"), ManifestError);
  EXPECT_THROW(ManifestEntry::Make("a", kMd5A, 1, "../a"), ManifestError);
  EXPECT_THROW(ManifestEntry::Make("a", kMd5A, -1, "a"), ManifestError);
  // A file that can't be read surfaces as ManifestError, the same type as a bad line, so a caller
  // can handle both in one place.
  EXPECT_THROW(UpdateManifest::Load(dir / "missing.txt"), ManifestError);
}

// The name index across growth, copies and repeated names: every name finds its first line.
TEST(UpdateManifest, FindThroughTheIndexOfManyLines) {
  // Entries 2500 to 2999 reuse the names of entries 0 to 499. Entry 2500, for instance, is named
  // art/f0 again but carries the MD5 text "2500", so a lookup of art/f0 that returns "2500" has
  // picked the later line.
  UpdateManifest grown;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "art/f" + std::to_string(i % 2500) + ".assetbundle";  // the last 500 repeat
    grown.Add(ManifestEntry::Make(name, std::to_string(i), 1, "p" + std::to_string(i)));
  }
  // The same lines reach the lookup by three routes: added one at a time, parsed from text in one
  // go, and copied from a manifest that was already filled.
  const UpdateManifest parsed = UpdateManifest::Parse(grown.Serialize());
  const UpdateManifest copy = grown;
  for (const UpdateManifest* m : std::vector<const UpdateManifest*>{&grown, &parsed, &copy}) {
    for (int i = 0; i < 2500; ++i) {
      const ManifestEntry* e = m->Find("art/f" + std::to_string(i) + ".assetbundle");
      ASSERT_NE(e, nullptr) << i;
      EXPECT_EQ(e->RawMd5(), std::to_string(i)) << "the first line of a repeated name wins";
      // Compares addresses, not contents. Names 0 to 2499 sit at the positions of the same number,
      // and an index that still pointed into the source manifest would give the copy an equal
      // entry at the wrong address.
      EXPECT_EQ(e, &m->Entries()[i]) << "a copy finds its own lines";
    }
    // Names wrap at 2500, so this is the first number that was not added. It and the empty name
    // must give null, as must a lookup in a manifest without entries.
    EXPECT_EQ(m->Find("art/f2500.assetbundle"), nullptr);
    EXPECT_EQ(m->Find(""), nullptr);
  }
  EXPECT_EQ(UpdateManifest().Find("a"), nullptr);
}

// Lines share folders: each folder is made once for all of them, by its place on disk.
TEST(UpdateManifest, ChangeDetectionAcrossSharedFolders) {
  TempDir dir;
  auto data = dir.path() / "data";
  // The file holds "a", whose digest is kMd5A, so s4 is current by its content although the stored
  // manifest doesn't list it.
  WriteFile(data / "x/two", "a");
  // Neither of these files exists on disk. A stored line with the same name and MD5 is enough to
  // count a file as current, so s1 and s2 are not fetched.
  UpdateManifest stored = UpdateManifest::Parse("s1|" + kMd5A + "|1|d/one\ns2|" + kMd5A + "|1|d/../e/three\n");
  UpdateManifest server =
      UpdateManifest::Parse("s1|" + kMd5A + "|1|d/one\n" +         // current by the stored copy
                            "s2|" + kMd5A + "|1|d/../e/three\n" +  // current; its folder is e
                            "s3|" + kMd5B + "|1|d/four\n" +        // fetched into s1's folder
                            "s4|" + kMd5A + "|1|x/two\n" +         // current by its file
                            "s5|" + kMd5B + "|1|q\\z\n" +          // a file "q\z" at the top: "\" is a letter here
                            "s6|" + kMd5B + "|1|q/top\n");         // so folder q is still made
  UpdateChanges changes = FindChanges(stored, server, data);
  std::vector<std::string> names;
  for (auto* e : changes.files) names.push_back(e->Name());
  // Files to fetch come back in the order of the server's lines.
  EXPECT_EQ(names, (std::vector<std::string>{"s3", "s5", "s6"}));
  // Folders are made for current files too: d and x belong to entries that need no fetch, and
  // "d/../e/three" must produce e, the place the path ends up at.
  for (const char* folder : {"d", "e", "x", "q"}) EXPECT_TRUE(std::filesystem::is_directory(data / folder)) << folder;

  // A line after a safe one with the same folder text is still checked when it is not plain.
  ManifestEntry ok = UpdateManifest::Parse("a|m|1|d/ok").Entries()[0];
  ManifestEntry escape = UpdateManifest::Parse("b|m|1|d/x").Entries()[0];
  // Overwrites the path field after parsing, which goes around the check in Parse. FindChanges has
  // to refuse it by its own check: "d/../.." ends one level above the data directory.
  escape.fields[3] = "d/../..";
  EXPECT_THROW(FindChanges(UpdateManifest(), UpdateManifest({ok, escape}), data), engine::UnsafePathError);
}

// Walks one file through each outcome of the comparison, then tries an overflowing total and a
// repeated path on the same directory.
TEST(UpdateManifest, ChangeDetection) {
  TempDir dir;
  auto data = dir.path() / "data";
  // stored-match: same name and md5 in the stored manifest, no file on disk -> current.
  // disk-match: not in the stored manifest, file on disk with the right MD5 -> current.
  // stale: file on disk with other content -> deleted and fetched.
  // missing: nowhere -> fetched; its directory is created.
  WriteFile(data / "lua/disk.assetbundle", "a");
  WriteFile(data / "lua/stale.assetbundle", "old");
  // The stored MD5 of "stale" is kMd5A with a "0" appended, so it matches neither the server's
  // line nor the file, and the file has to be judged out of date.
  UpdateManifest stored = UpdateManifest::Parse("stored-match|" + kMd5A +
                                                "|1|lua/stored.assetbundle\n"
                                                "stale|" +
                                                kMd5A + "0|1|lua/stale.assetbundle\n");
  // MD5, size and one path are padded with spaces on purpose. If they were compared raw,
  // "stored-match" would be fetched needlessly and the last path would keep its trailing space.
  UpdateManifest server = UpdateManifest::Parse("stored-match| " + kMd5A +
                                                " |1|lua/stored.assetbundle\n"
                                                "disk-match|" +
                                                kMd5A +
                                                "|1|lua/disk.assetbundle\n"
                                                "stale|" +
                                                kMd5B +
                                                "|10|lua/stale.assetbundle\n"
                                                "missing|" +
                                                kMd5B + "| 100 |net/sub/missing.bytes \n");
  UpdateChanges changes = FindChanges(stored, server, data);
  std::vector<std::string> names;
  for (auto* e : changes.files) names.push_back(e->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"stale", "missing"}));
  // 10 for "stale" plus 100 for "missing". The two current files add nothing.
  EXPECT_EQ(changes.totalBytes, 110);
  EXPECT_FALSE(std::filesystem::exists(data / "lua/stale.assetbundle")) << "an old copy is deleted before fetching";
  EXPECT_TRUE(std::filesystem::exists(data / "lua/disk.assetbundle"));
  EXPECT_TRUE(std::filesystem::is_directory(data / "net/sub"));

  // Sizes are the server's word: their sum stops at the largest, never wraps below zero.
  const std::string huge = std::to_string(INT64_MAX);
  UpdateManifest greedy =
      UpdateManifest::Parse("g1|" + kMd5B + "|" + huge + "|net/g1.bytes\ng2|" + kMd5B + "|" + huge + "|net/g2.bytes\n");
  // Two sizes of INT64_MAX would overflow a signed sum; the total stays at INT64_MAX.
  EXPECT_EQ(FindChanges(stored, greedy, data).totalBytes, INT64_MAX);

  // A repeated path stops the comparison before anything is deleted.
  WriteFile(data / "lua/keep.assetbundle", "x");
  UpdateManifest repeated = UpdateManifest::Parse("k1|" + kMd5B +
                                                  "|1|lua/keep.assetbundle\n"
                                                  "k2|" +
                                                  kMd5B + "|1|lua/keep.assetbundle\n");
  // The file holds "x", which doesn't match kMd5B, so an ordinary comparison would delete it as
  // stale. That it survives shows that the repeated path is found before the first deletion.
  EXPECT_THROW(FindChanges(stored, repeated, data), ManifestError);
  EXPECT_TRUE(std::filesystem::exists(data / "lua/keep.assetbundle"));
}

// Covers the "number|game version" text kept on disk, the longer server text with its review
// channels, and the comparisons built on them.
TEST(VersionFile, StoredAndServerCopies) {
  EXPECT_EQ(ParseContentVersion("1007|1000"), 1007);
  EXPECT_EQ(FormatStoredVersion(1007, "1000"), "1007|1000");
  // Nine billion doesn't fit in 32 bits, so the round trip proves that both formatting and parsing
  // work on 64-bit values.
  EXPECT_EQ(ParseContentVersion(FormatStoredVersion(9000000000LL, "1")), 9000000000LL);

  // A bare number is a complete server text: the missing game version reads as "0" and the channel
  // list is empty.
  ServerVersion only = ParseServerVersion("12");
  EXPECT_EQ(only.newver, 12);
  EXPECT_EQ(only.gameVersion, "0");
  EXPECT_TRUE(only.channels.empty());

  // Fields from the third on are review entries of the form "channel:build", kept as written,
  // including the space inside "build 8".
  ServerVersion full = ParseServerVersion("13|1001|qel_a:build-7|qel_b:build 8");
  EXPECT_EQ(full.newver, 13);
  EXPECT_EQ(full.gameVersion, "1001");
  EXPECT_EQ(full.channels, (std::vector<std::string>{"qel_a:build-7", "qel_b:build 8"}));
  EXPECT_TRUE(IsUnderReview(full.channels, "qel_b", "build 8"));
  EXPECT_FALSE(IsUnderReview(full.channels, "qel_b", "build 8\n")) << "exact comparison, no trimming";
  EXPECT_FALSE(IsUnderReview(full.channels, "qel_c", "build-7"));
  EXPECT_FALSE(IsUnderReview(ParseServerVersion("13|1001|qel_b:Build 8").channels, "qel_b", "build 8"));

  // Only field 0 counts: 12 in folder 1000 against 12 in folder 1001 needs no update.
  EXPECT_FALSE(NeedsUpdate(ParseContentVersion("12|1000"), ParseServerVersion("12|1001").newver));
  // A server that holds a lower number triggers nothing; the number has to be strictly greater.
  EXPECT_FALSE(NeedsUpdate(13, 12));
  EXPECT_TRUE(NeedsUpdate(12, 13));

  EXPECT_TRUE(SameBuild("b1", "b1"));
  EXPECT_FALSE(SameBuild("b1", "B1"));

  // "12abc|1000" and "1.5|2" begin with valid digits, so they guard against a parser that stops at
  // the first odd character and returns what it has so far. "|1000" has an empty first field, and
  // the twenty-digit value overflows.
  for (std::string bad : {"abc", "", "|1000", "12abc|1000", "99999999999999999999", "1.5|2"}) {
    try {
      ParseContentVersion(bad);
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const VersionError& e) {
      EXPECT_NE(std::string(e.what()).find("is not a 64-bit number"), std::string::npos) << e.what();
    }
  }
  // A trailing line end around the number is tolerated, as a number parser does.
  EXPECT_EQ(ParseContentVersion(" 12\n"), 12);
}

// The token is made from local time, so the test pins the zone to UTC. The second value shows the
// layout: 2024, then 42 for the minutes, 05 for the day, 12 for the hour, 42 and 01 again for
// minutes and seconds.
TEST(UpdateFiles, TimeTokenPutsMinutesWhereTheMonthWouldBe) {
  const char* old = std::getenv("TZ");
  // The value is copied because the pointer from getenv may stop being valid once setenv changes
  // the variable.
  std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  auto at = [](int64_t epoch) { return std::chrono::system_clock::from_time_t(static_cast<std::time_t>(epoch)); };
  // 2024-03-05 15:07:09 UTC: year, minutes, day, 12-hour hour, minutes, seconds.
  EXPECT_EQ(TimeToken(at(1709651229)), "20240705030709");
  // 2024-03-05 00:42:01 UTC: midnight is 12 on the 12-hour clock.
  EXPECT_EQ(TimeToken(at(1709599321)), "20244205124201");
  // An unset TZ and an empty one mean different zones to the C library, so the variable is removed
  // if it wasn't there before. The checks above are EXPECTs, so this runs even after a mismatch.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // The library keeps the zone it last read; without this call later tests in the process could
  // still see UTC.
  tzset();
}

}  // namespace
