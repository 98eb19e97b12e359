// Util paths and keys, the scrambler, ByteBuffer and Converter.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/io/md5.h"
#include "framework/app_const.h"
#include "framework/byte_buffer.h"
#include "framework/converter.h"
#include "framework/encrypt_util.h"
#include "framework/util.h"
#include "support/test_dirs.h"

using namespace Tessel;
using testing_support::TempDir;

namespace {

// Writes each byte as two uppercase hex digits and a space, then drops the last space, so expected
// layouts can be spelled out byte by byte. Empty input gives an empty string.
std::string Hex(const std::string& b) {
  std::string out;
  char buf[4];
  // Going through unsigned char keeps a byte such as 0xFF from being sign-extended and printed as
  // FFFFFFFF.
  for (unsigned char c : b) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

TEST(ByteBuffer, EncodingsRoundTrip) {
  ByteBuffer w;
  w.WriteShort(1);
  w.WriteInt(1);
  w.WriteFloat(1.0f);
  w.WriteString("ab");
  // The short and the int have their low byte first, while the float has its high byte first: 1.0f
  // is 0x3F800000, written 3F 80 00 00. The string is a two-byte count, low byte first, followed
  // by its bytes without a terminator.
  EXPECT_EQ(Hex(w.ToBytes()), "01 00 01 00 00 00 3F 80 00 00 02 00 61 62");
  ByteBuffer r(w.ToBytes());
  EXPECT_EQ(r.ReadShort(), 1);
  EXPECT_EQ(r.ReadInt(), 1);
  EXPECT_EQ(r.ReadFloat(), 1.0f);
  EXPECT_EQ(r.ReadString(), "ab");

  ByteBuffer all;
  all.WriteByte(0xFE);
  all.WriteLong(-2);
  all.WriteDouble(-0.5);
  // The length is given because the text starts with a zero byte; built from the bare literal, the
  // string would be empty.
  all.WriteBytes(std::string("\0x", 2));
  ByteBuffer back(all.ToBytes());
  EXPECT_EQ(back.ReadByte(), 0xFE);
  EXPECT_EQ(back.ReadLong(), -2);
  EXPECT_EQ(back.ReadDouble(), -0.5);
  EXPECT_EQ(back.ReadBytes(), std::string("\0x", 2));
  EXPECT_EQ(back.remaining(), 0u);
}

TEST(ByteBuffer, MisuseIsAnErrorNeverAnOverread) {
  // Read as a string, 05 00 is the count 5 and nothing follows it. A buffer built from bytes is a
  // reader, so writing to it throws too.
  ByteBuffer r(std::string("\x05\x00", 2));
  EXPECT_THROW(r.WriteInt(1), std::runtime_error);
  EXPECT_THROW(r.ReadString(), std::runtime_error) << "count 5 with no bytes behind it";
  ByteBuffer w;
  EXPECT_THROW(w.ReadByte(), std::runtime_error);
  // Four FF bytes are -1 as a signed 32-bit count, which must be refused before it is used as a
  // length.
  ByteBuffer neg(std::string("\xff\xff\xff\xff", 4));
  EXPECT_THROW(neg.ReadBytes(), std::runtime_error);
  ByteBuffer none(std::nullopt);
  EXPECT_TRUE(none.isWriting());
  w.Close();
  EXPECT_THROW(w.WriteByte(1), std::runtime_error);
  // The string count wraps at 65536.
  ByteBuffer big;
  // 65537 - 65536 = 1, so the count is written as 01 00 in front of the text.
  big.WriteString(std::string(65537, 'a'));
  EXPECT_EQ(Hex(big.ToBytes().substr(0, 2)), "01 00");
}

TEST(Converter, SwapsBytes) {
  EXPECT_EQ(Converter::swapByteOrder<uint16_t>(0x0102), 0x0201);
  EXPECT_EQ(Converter::swapByteOrder<int32_t>(0x01020304), 0x04030201);
  EXPECT_EQ(Converter::swapByteOrder(Converter::swapByteOrder(3.25)), 3.25);
  EXPECT_EQ(Converter::GetLittleEndian<int64_t>(7), 7);
}

TEST(EncryptUtil, XorUndoesItselfAndCyclesTheKey) {
  std::string key = "abc";
  // XOR with zero leaves the key itself, so six zero bytes become "abcabc" and position 4 shows
  // key letter 4 % 3 = 1, the 'b'.
  std::string data(6, '\0');
  EncryptUtil::packXor(data, &key);
  EXPECT_EQ(data[4], 'b') << "position 4 meets the key's second letter";
  EncryptUtil::packXor(data, &key);
  EXPECT_EQ(data, std::string(6, '\0'));
  std::string empty;
  std::string some = "x";
  EXPECT_THROW(EncryptUtil::packXor(some, &empty), std::invalid_argument);
  EXPECT_EQ(EncryptUtil::EncryptDES("name", "k"), "name");
}

TEST(EncryptUtil, EncryptionStreamRewritesTheFile) {
  AppConst::LoadSettings();
  TempDir dir;
  testing_support::WriteFile(dir.path() / "f", "hello");
  EncryptUtil::EncryptionStream(dir / "f");
  std::string s = testing_support::ReadFile(dir.path() / "f");
  // With no key given, packXor has to use the same default as EncryptionStream did; only then does
  // a second pass restore the text.
  EncryptUtil::packXor(s);
  EXPECT_EQ(s, "hello");
}

// Util's functions are called without an engine, yet they store into this one's prefs and follow
// its platform fields, so an engine has to be alive during each test.
class UtilTest : public ::testing::Test {
 protected:
  engine::Engine engine;
};

TEST_F(UtilTest, KeysAndStrings) {
  // The id sits between the prefix and the name, each set off by an underscore, so an empty id
  // leaves two underscores in a row. UserId is static and keeps its value after the test.
  AppConst::UserId = "42";
  EXPECT_EQ(Util::GetKey("FirstStart"), "cove_game_42_FirstStart");
  AppConst::UserId = "";
  EXPECT_EQ(Util::GetKey("FirstStart"), "cove_game__FirstStart");
  Util::SetString("x", "1");
  EXPECT_EQ(Util::GetString("x"), "1");
  // Reading the full key straight from the prefs proves that SetString stored under the prefixed
  // name and not under "x".
  EXPECT_EQ(engine.prefs().GetString("cove_game__x"), "1");
  Util::RemoveData("x");
  EXPECT_EQ(Util::GetString("x"), "");
}

TEST_F(UtilTest, PlatformNamesAndPaths) {
  auto& p = engine.platform();
  p.packageContentPath = "/pkg";
  p.applicationDataPath = "/app/game.apk";
  p.persistentDataPath = "/persist";
  struct Case {
    const char* name;
    const char* platform;
    const char* content;
    const char* data;
  };
  // Linux reports itself as windows here and shares its content path. The desktop cases carry no
  // data path because theirs depends on the user's home directory and is checked after the loop.
  for (const Case& c : {Case{"windows", "windows", "/pkg/", nullptr}, Case{"linux", "windows", "/pkg/", nullptr},
                        Case{"android", "android", "jar:file:///app/game.apk!/assets/", "/persist/cove_game/"},
                        Case{"ios", "ios", "/app/game.apk/Raw/", "/persist/cove_game/"}}) {
    p.name = c.name;
    EXPECT_EQ(Util::platform(), c.platform);
    EXPECT_EQ(Util::AppContentPath(), c.content);
    if (c.data) {
      EXPECT_EQ(Util::DataPath(), c.data);
    }
  }
  p.name = "windows";
  EXPECT_EQ(Util::DataPath(), engine::UserDataHome() + "/cove_game/");
  // A data directory that is set wins over the home directory; it gains a closing slash but no
  // cove_game folder.
  p.dataDirectory = "/tmp/d";
  EXPECT_EQ(Util::DataPath(), "/tmp/d/");
}

TEST_F(UtilTest, FileHashAndLength) {
  TempDir dir;
  testing_support::WriteFile(dir.path() / "a", "abc");
  EXPECT_EQ(Util::md5file(dir / "a"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::lenOfFile(dir / "a"), 3);
  // Caught by hand because the message matters as well as the type: rfind(prefix, 0) == 0 holds
  // only if the text starts with the prefix.
  try {
    Util::md5file(dir / "missing");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
  }
  EXPECT_THROW(Util::lenOfFile(dir / "missing"), std::runtime_error);
  EXPECT_GE(Util::Now(), 0.0);
  // Files read in blocks by the hashing thread, and read ahead by a second one (from 8 MiB, into
  // a ring it goes round many times; the last block whole or in part): every way gives the
  // digest of the bytes.
  for (const size_t size : {size_t{0}, (size_t{8} << 20) - 1, size_t{8} << 20, (size_t{8} << 20) + 3}) {
    std::string bytes(size, '\0');
    // The bytes vary with their position. In a file of equal bytes, blocks hashed in the wrong
    // order would still give the right digest.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    testing_support::WriteFile(dir.path() / "sized", bytes);
    EXPECT_EQ(Util::md5file(dir / "sized"), engine::Md5Hex(bytes)) << size << " bytes";
  }
}

}  // namespace
