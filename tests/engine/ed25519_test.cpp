// Ed25519 key files: what a set of trusted public keys accepts, and its limits.
#include "engine/io/ed25519.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_dirs.h"

using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

std::string PublicPem(const TempDir& dir, const std::string& name) {
  const std::string key = dir / (name + ".pem"), pub = dir / (name + ".pub");
  const std::string cmd = "openssl genpkey -algorithm ed25519 -out '" + key + "' 2>/dev/null && openssl pkey -in '" +
                          key + "' -pubout -out '" + pub + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return ReadFile(pub);
}

TEST(Ed25519, SignsAndVerifiesWithAnyOfSeveralKeys) {
  TempDir dir;
  PublicPem(dir, "a");
  const std::string b = PublicPem(dir, "b");
  std::string error;
  auto signer = engine::Ed25519PrivateKey::FromPemFile(dir / "a.pem", error);
  ASSERT_TRUE(signer) << error;
  const std::string sig = signer->Sign("1001|1000", error);
  ASSERT_EQ(sig.size(), engine::kEd25519SignatureSize) << error;

  auto onlyB = engine::Ed25519PublicKeys::FromPem(b, error);
  // The signer's key comes second, so a match needs Verify to go past b.
  auto both = engine::Ed25519PublicKeys::FromPem("text before a block is skipped\n" + b + signer->PublicPem(), error);
  ASSERT_TRUE(onlyB && both) << error;
  EXPECT_EQ(both->Count(), 2u);
  EXPECT_EQ(both->Verify("1001|1000", sig), "");
  EXPECT_EQ(onlyB->Verify("1001|1000", sig), "made with another key, or over other bytes");
  EXPECT_NE(both->Verify("1002|1000", sig), "");
  std::string flipped = sig;
  // Changes one bit and keeps the length at 64, so the refusal comes from the signature check, not
  // the size check.
  flipped[5] ^= 1;
  EXPECT_NE(both->Verify("1001|1000", flipped), "");
  EXPECT_EQ(both->Verify("1001|1000", sig + "x"), "it is 65 bytes, not 64");
}

TEST(Ed25519, PublicKeyFilesItRefuses) {
  TempDir dir;
  const std::string a = PublicPem(dir, "a");
  std::string many;
  // The <= adds one copy more than kMaxKeys; repeats of the same key count towards the limit.
  for (size_t i = 0; i <= engine::Ed25519PublicKeys::kMaxKeys; ++i) many += a;
  const struct {
    std::string pem;
    const char* says;
  } rows[] = {
      {"", "no \"-----BEGIN PUBLIC KEY-----\" block"},
      {ReadFile(dir / "a.pem"), "no \"-----BEGIN PUBLIC KEY-----\" block"},
      {a + "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", "key 2 is not a PEM public key"},
      {many, "more than 16 keys"},
      {std::string(engine::Ed25519PublicKeys::kMaxPemBytes + 1, 'x'), "more than a key file holds"},
  };
  for (const auto& row : rows) {
    // Fresh for each row, so an earlier row's message cannot satisfy the search below.
    std::string error;
    EXPECT_FALSE(engine::Ed25519PublicKeys::FromPem(row.pem, error));
    EXPECT_NE(error.find(row.says), std::string::npos) << error;
  }
}

}  // namespace
