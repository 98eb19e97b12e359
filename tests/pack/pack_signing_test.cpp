// `cove pack --sign`: the signatures beside the server's version.txt and files.txt, the
// keys the package trusts, and the key files the packer refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/io/ed25519.h"
#include "pack/pack_content.h"
#include "shell/shell.h"
#include "support/test_dirs.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Packs the demo with and without signing and checks the signature files, the trusted keys in the
// package and the refusal of bad key files. Keys are made afresh by running the openssl command
// through the shell, so the tests need it on the path. MakeKey writes a private key, PublicHalf
// derives its public file, and PackSigned takes both through PackContentOptions. Signatures are
// verified twice, by the engine's own class and by openssl, so that an error shared by the packer
// and the engine would still be noticed.
const fs::path kDemoTree = fs::path(COVE_SOURCE_DIR) / "content/demo";

// A throwaway key made by the openssl command: "ed25519", "rsa", or "ed25519-encrypted".
fs::path MakeKey(const TempDir& dir, const std::string& name, const std::string& kind = "ed25519") {
  // The name becomes the file name, so two keys in one folder need different names or the second
  // replaces the first.
  const fs::path file = dir.path() / (name + ".pem");
  std::string cmd = "openssl genpkey -algorithm " + std::string(kind == "rsa" ? "rsa" : "ed25519");
  // The encrypted kind is still generated as ed25519, because the line above treats whatever is
  // not rsa that way; these options add the cipher and pass phrase.
  if (kind == "ed25519-encrypted") cmd += " -aes-128-cbc -pass pass:secret";
  cmd += " -out '" + file.string() + "' 2>/dev/null";
  // EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
  // function that returns a path.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return file;
}

// The public file lands beside the private one, signer.pem giving signer.pub. Calling this again
// for the same key rewrites the same file, as the verification loop does.
fs::path PublicHalf(const fs::path& key) {
  const fs::path pub = fs::path(key).replace_extension(".pub");
  const std::string cmd = "openssl pkey -in '" + key.string() + "' -pubout -out '" + pub.string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return pub;
}

bool PackSigned(const fs::path& out, const pack::PackContentOptions& signing, std::string& error) {
  shell::RegisterComponentTypes();
  // Works on a copy, so the caller's options keep their own script key and can be used again.
  pack::PackContentOptions options = signing;
  options.key = "abcdefgh";
  pack::PackContentReport report;
  return pack::PackContent(kDemoTree, out, options, report, error);
}

TEST(PackSigning, SignaturesVerifyWithThePackagesKeysAndTheOpensslCommand) {
  TempDir dir;
  const fs::path signer = MakeKey(dir, "signer"), next = MakeKey(dir, "next");
  pack::PackContentOptions options;
  options.signingKey = signer;
  // Just the next key is listed, yet two are expected in the package: the packer adds the signer's
  // public half itself.
  options.trustedKeys = {PublicHalf(next)};
  std::string error;
  ASSERT_TRUE(PackSigned(dir.path() / "out", options, error)) << error;
  const fs::path pkg = dir.path() / "out/package", srv = dir.path() / "out/server";

  std::string why;
  auto keys = engine::Ed25519PublicKeys::FromPem(ReadFile(pkg / "update.pub"), why);
  ASSERT_TRUE(keys) << why;
  EXPECT_EQ(keys->Count(), 2u) << "the signer's key and the one being rotated in";
  for (const char* file : {"version.txt", "1000/files.txt"}) {
    const std::string text = ReadFile(srv / file), sig = ReadFile(srv / (std::string(file) + ".sig"));
    // An Ed25519 signature is 64 bytes, so this size also shows that the file is raw and not
    // base64 or hex.
    EXPECT_EQ(sig.size(), 64u) << file;
    // Verify returns an empty string for a good signature and a reason otherwise, so the next
    // line, with one space appended to the text, expects something not empty.
    EXPECT_EQ(keys->Verify(text, sig), "") << file;
    EXPECT_NE(keys->Verify(text + " ", sig), "") << file;
    // The format a team can check by hand, as the README shows.
    const std::string cmd = "openssl pkeyutl -verify -pubin -inkey '" + PublicHalf(signer).string() + "' -rawin -in '" +
                            (srv / file).string() + "' -sigfile '" + (srv / file).string() + ".sig' >/dev/null";
    // The command's exit status carries the verdict, and its standard output is discarded. The
    // rawin option is needed because Ed25519 signs the message itself, not a digest made
    // beforehand.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << file;
  }
  EXPECT_FALSE(fs::exists(srv / "1000/update.pub")) << "the key stays in the package";

  // Without --sign nothing of it is written.
  ASSERT_TRUE(PackSigned(dir.path() / "plain", {}, error)) << error;
  // The folder plain is used for the first time here, so a file found in it could not be left over
  // from the signed pack.
  EXPECT_FALSE(fs::exists(dir.path() / "plain/package/update.pub"));
  EXPECT_FALSE(fs::exists(dir.path() / "plain/server/version.txt.sig"));
  EXPECT_FALSE(fs::exists(dir.path() / "plain/server/1000/files.txt.sig"));
}

// A key file that cannot be used fails the packing whole: the earlier output stays, and the
// message names the file and its fault without showing any of the key.
TEST(PackSigning, KeyFilesThePackerRefuses) {
  TempDir dir;
  const fs::path good = MakeKey(dir, "good");
  const fs::path garbage = dir.path() / "garbage.pem";
  WriteFile(garbage, "-----BEGIN PUBLIC KEY-----\nbm90IGEga2V5\n-----END PUBLIC KEY-----\n");
  struct Row {
    const char* name;
    // An empty path means no signing key, which the last row uses together with a trusted key.
    fs::path sign;
    std::vector<fs::path> trust;
    const char* says;
  };
  const Row rows[] = {
      {"missing", dir.path() / "none.pem", {}, "none.pem"},
      {"rsa", MakeKey(dir, "rsa", "rsa"), {}, "is not an Ed25519 key"},
      {"encrypted", MakeKey(dir, "locked", "ed25519-encrypted"), {}, "an encrypted key is not supported"},
      {"public key as signer", PublicHalf(good), {}, "is not a usable PEM private key"},
      {"private key as trusted", good, {good}, "cannot trust"},
      {"garbage trusted", good, {garbage}, "key 1 is not a PEM public key"},
      {"trusted without a signer", {}, {PublicHalf(good)}, "no signing key (--sign)"},
  };
  std::string error;
  // An unsigned pack comes first, so there is an earlier output to preserve, and an update.pub
  // found later must come from a run that should have failed.
  ASSERT_TRUE(PackSigned(dir.path() / "out", {}, error)) << error;
  const std::string before = ReadFile(dir.path() / "out/server/version.txt");
  // The PEM header line is 27 characters plus a newline, so offset 28 is the first base64
  // character. An Ed25519 private key has 64 of them on one line, and taking 40 stays inside it.
  const std::string secret = ReadFile(good).substr(28, 40);  // a piece of the key's base64
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pack::PackContentOptions options;
    options.signingKey = row.sign;
    options.trustedKeys = row.trust;
    // The string is reused between rows; clearing it keeps an old message from satisfying the
    // search below.
    error.clear();
    EXPECT_FALSE(PackSigned(dir.path() / "out", options, error));
    EXPECT_NE(error.find(row.says), std::string::npos) << error;
    EXPECT_EQ(error.find(secret), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir.path() / "out/server/version.txt"), before);
    EXPECT_FALSE(fs::exists(dir.path() / "out/package/update.pub"));
  }
}

}  // namespace
