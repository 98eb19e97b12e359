// The program's doors tried with careless input: each case runs the built `cove` as a user
// would and checks its exit status, what it says, and what it left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/cove_exec.h"
#include "support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExecResult;
using testing_support::kDemoPackage;
using testing_support::TempDir;
using testing_support::WriteFile;

// A headless start of the demo package with no content server (the update check fails at
// once and the scripts start on the unpacked content).
std::string RunArgs(const TempDir& d, const std::string& data = "data") {
  // Every path lies in the case's own folder, so a run touches nothing outside it. `data` may be
  // nested, as in "new/data". The 30 frames make the run end by itself, and the screenshot case
  // counts on that number when it asks for frame 500.
  return "run --package " + kDemoPackage + " --data " + d / data + " --persistent " + d / "persistent" +
         " --server http://127.0.0.1:1/ --headless --frames 30 --log-level info";
}

// One row of the table: `prepare` builds the input and returns the command line, the program runs
// once, then the other fields are compared with the outcome.
struct DoorCase {
  const char* name;
  std::function<std::string(const TempDir&)> prepare;  // sets the folder up, returns the words
  // 0 for a run that succeeds; 1, for example, when a file, key or frame is not to be had; 2, for
  // example, when an option's value is out of range.
  int status;
  // Matched as a substring, so a row can stop before a part that varies, such as the temporary
  // path after "package not found: ".
  std::string says;                            // in the output (stdout or stderr)
  // nullptr when the row has nothing to check on disk.
  std::function<void(const TempDir&)> leaves;  // what must be on disk afterwards
};

TEST(DoorCases, CarelessInputIsRefusedClearlyAndHarmsNothing) {
  const std::vector<DoorCase> cases = {
      {"run unpacks into an empty data directory and marks it",
       [](const TempDir& d) {
         // The directory exists but is empty, so there is no marker yet and the run has to write
         // one.
         fs::create_directories(d / "data");
         return RunArgs(d);
       },
       0, "Game: MainPanel loaded from its bundle",
       [](const TempDir& d) {
         EXPECT_TRUE(fs::is_regular_file(d / "data/.cove-data"));
         EXPECT_TRUE(fs::is_directory(d / "data/lua"));
       }},
      {"run makes a missing data directory and marks it", [](const TempDir& d) { return RunArgs(d, "new/data"); }, 0,
       "Game: MainPanel loaded from its bundle",
       [](const TempDir& d) { EXPECT_TRUE(fs::is_regular_file(d / "new/data/.cove-data")); }},
      {"run wipes its own data directory when the package changes",
       [](const TempDir& d) {
         // The marker makes the directory count as the program's own. The stale file stands for
         // content of an earlier package, and the "another build" text below is there to differ
         // from the text of the package being run.
         WriteFile(d / "data/.cove-data", "");
         WriteFile(d / "data/lua/stale.lua", "old build");
         WriteFile(d / "data/files.txt", "");
         WriteFile(d / "data/version.txt", "1|1");
         WriteFile(d / "data/buildversion.txt", "another build");
         return RunArgs(d);
       },
       0, "Game: MainPanel loaded from its bundle",
       [](const TempDir& d) {
         // Unpacking over the old content would leave this file behind, so its absence shows that
         // the directory was emptied first. The marker must be there afterwards, or the next run
         // could not recognise the directory.
         EXPECT_FALSE(fs::exists(d / "data/lua/stale.lua"));
         EXPECT_TRUE(fs::is_regular_file(d / "data/.cove-data"));
       }},
      {"run on a package folder that does not exist",
       [](const TempDir& d) { return "run --package " + d / "nowhere" + " --data " + d / "data" + " --frames 5"; }, 1,
       "cove run: package not found: ", nullptr},
      {"run with a screenshot of a frame it never reaches",
       [](const TempDir& d) { return RunArgs(d) + " --screenshot " + d / "late.png" + " --at-frame 500"; }, 1,
       "late.png: frame 500 not reached (the run stopped after 30 frames)", nullptr},
      {"exec of a folder",
       [](const TempDir& d) {
         // The folder really exists, so the message must be about its kind and not about a missing
         // path.
         fs::create_directories(d / "scripts");
         return "exec " + d / "scripts";
       },
       1, "is a folder, not a Lua file", nullptr},
      {"pack of an asset file that names a folder",
       [](const TempDir& d) {
         // Works on a copy, since the case damages the tree. Everything else in the copy stays
         // valid, which leaves the folder as the one reason to fail.
         fs::copy(std::string(COVE_SOURCE_DIR) + "/content/demo", d / "content", fs::copy_options::recursive);
         // The file has to go first: a folder cannot be created under a name that a file still
         // holds.
         fs::remove(d / "content/bundles/audio_skill/click.wav");
         fs::create_directories(d / "content/bundles/audio_skill/click.wav");
         return "pack " + d / "content" + " " + d / "out";
       },
       1, "asset file 'click.wav' is a folder",
       [](const TempDir& d) { EXPECT_FALSE(fs::exists(d / "out/server/files.txt")); }},
      {"run on android with a package folder (it reads the package zip)",
       [](const TempDir& d) { return RunArgs(d) + " --platform android"; }, 1,
       "--platform android: --package is the package zip", nullptr},
      {"pack into a folder whose server/ is someone's work",
       [](const TempDir& d) {
         // A single file that the packer did not write is enough to have the whole folder refused.
         WriteFile(d / "out/server/notes.txt", "someone's work");
         return "pack " + std::string(COVE_SOURCE_DIR) + "/content/demo " + d / "out";
       },
       1, "refusing to replace",
       [](const TempDir& d) {
         // Checks both halves of the output: the foreign file is still there, and no package
         // folder was written before the refusal.
         EXPECT_TRUE(fs::is_regular_file(d / "out/server/notes.txt"));
         EXPECT_FALSE(fs::exists(d / "out/package"));
       }},
      {"a --script-arg without a --script", [](const TempDir&) { return std::string("run --script-arg x"); }, 2,
       "--script-arg requires --script", nullptr},
      {"pack of a tree without its pack.json",
       [](const TempDir& d) {
         // Creates the source folder with some content, so the failure comes from reading
         // pack.json and not from a missing tree.
         fs::create_directories(d / "content/lua");
         return "pack " + d / "content" + " " + d / "out";
       },
       1, "pack.json: cannot read: No such file or directory", nullptr},
      {"pack with a signing key that is no key",
       [](const TempDir& d) {
         // The content is the valid demo, so only the key can stop the pack.
         testing_support::WriteFile(d.path() / "key.pem", "not a key");
         return "pack " + std::string(COVE_SOURCE_DIR) + "/content/demo " + d / "out" + " --sign " + d / "key.pem";
       },
       1, "key.pem is not a usable PEM private key",
       [](const TempDir& d) { EXPECT_FALSE(fs::exists(d / "out/package")); }},
      {"pack with a key to trust but none to sign with (--trust takes one file, SRC and OUT stay)",
       [](const TempDir& d) {
         // An empty file will do, because the expected error is about the missing --sign. Were
         // --trust to take the two paths after it as well, SRC and OUT would be missing and the
         // message would differ.
         testing_support::WriteFile(d.path() / "a.pub", "");
         return "pack --trust " + d / "a.pub" + " " + std::string(COVE_SOURCE_DIR) + "/content/demo " + d / "out";
       },
       1, "cove pack: trusted keys are given but no signing key (--sign)", nullptr},
      // Wrong words end with status 2 and name the command that refused them.
      {"an unknown command", [](const TempDir&) { return std::string("bogus"); }, 2, "cove: unknown command 'bogus'",
       nullptr},
      {"a frame count that is not above 0", [](const TempDir&) { return std::string("run --frames -3"); }, 2,
       "cove run: --frames: must be a number above 0, not '-3'", nullptr},
      {"an unknown option of a nested command",
       [](const TempDir& d) { return "pack scripts " + d / "" + " out --bogus"; }, 2,
       "cove pack scripts: The following argument was not expected: --bogus", nullptr},
      {"a screen too small to lay out", [](const TempDir& d) { return RunArgs(d) + " --screen 10x10"; }, 2,
       "cove run: --screen: want WIDTHxHEIGHT in pixels, each 16 to 16384 (e.g. 1080x2160), not '10x10'", nullptr},
      {"a screen that is no size", [](const TempDir&) { return std::string("exec --screen wide x.lua"); }, 2,
       "cove exec: --screen: want WIDTHxHEIGHT", nullptr},
      {"a density of 0", [](const TempDir& d) { return RunArgs(d) + " --dpi 0"; }, 2,
       "cove run: --dpi: must lie between 0 and 10000, not '0'", nullptr},
      {"a density that is not a number", [](const TempDir&) { return std::string("exec --dpi nan x.lua"); }, 2,
       "cove exec: --dpi: must lie between 0 and 10000, not 'nan'", nullptr},
      {"exec without a script", [](const TempDir&) { return std::string("exec --log-level off"); }, 2,
       "cove exec: SCRIPT is required", nullptr},
      {"no command at all", [](const TempDir&) { return std::string(); }, 2, "cove: give a command", nullptr},
  };
  // Rows do not depend on each other, and the checks use EXPECT, so one failing row does not keep
  // the later ones from running.
  for (const DoorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so that nothing one row leaves behind can change the result of
    // the next.
    TempDir dir;
    // `prepare` is evaluated as an argument, so its files are in place before the program starts.
    ExecResult r = testing_support::RunCove(dir, c.prepare(dir));
    const std::string output = r.out + r.err;
    EXPECT_EQ(r.status, c.status) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    // Calling an empty std::function would throw std::bad_function_call.
    if (c.leaves) c.leaves(dir);
  }
}

}  // namespace
