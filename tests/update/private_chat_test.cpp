// The private-chat store: one GB2312 file per conversation below the data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/text_codec.h"
#include "support/test_dirs.h"
#include "update/kv_util_private_chat.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

class PrivateChat : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineOptions o;
    o.platform.dataDirectory = dir.str() + "/data/";
    eng = std::make_unique<engine::Engine>(o);
  }
  fs::path Data() const { return dir.path() / "data"; }
  // Declared before eng, so it is destroyed after it: the engine shuts down while its data
  // directory still exists.
  TempDir dir;
  std::unique_ptr<engine::Engine> eng;
};

TEST_F(PrivateChat, StoresGb2312UnderAccountAndWorld) {
  // The first two numbers name the directory and the third the file, so 7, 2, 3 leads to
  // privatechat_7_2/siliao_3.
  KvUtil::SavePrivateChat(7, 2, 3, "你好 hello");
  const fs::path file = Data() / "privatechat_7_2" / "siliao_3";
  ASSERT_TRUE(fs::exists(file));
  // Each Chinese character takes two bytes and ASCII stays at one, which makes ten bytes here.
  EXPECT_EQ(ReadFile(file), "\xC4\xE3\xBA\xC3 hello");
  EXPECT_EQ(KvUtil::ReadPrivateChat(7, 2, 3), "你好 hello");
  EXPECT_EQ(KvUtil::PrivateChatPath(-1, 2, 3), (Data() / "privatechat_-1_2" / "siliao_3").string());

  KvUtil::SavePrivateChat(7, 2, 3, "短");
  EXPECT_EQ(KvUtil::ReadPrivateChat(7, 2, 3), "短") << "a save replaces the whole file";
  for (auto& e : fs::directory_iterator(Data() / "privatechat_7_2"))
    EXPECT_EQ(e.path().filename(), "siliao_3") << "no temporary file is left behind";
}

TEST_F(PrivateChat, EmptyAndMissingConversations) {
  EXPECT_EQ(KvUtil::ReadPrivateChat(1, 1, 9), "");
  EXPECT_TRUE(fs::is_directory(Data() / "privatechat_1_1")) << "reading creates the directory";
  KvUtil::SavePrivateChat(1, 1, 9, "");
  EXPECT_TRUE(fs::exists(Data() / "privatechat_1_1" / "siliao_9"));
  EXPECT_EQ(fs::file_size(Data() / "privatechat_1_1" / "siliao_9"), 0u);
  // Reads the same as a missing conversation; only the file on disk tells the two apart.
  EXPECT_EQ(KvUtil::ReadPrivateChat(1, 1, 9), "");
}

TEST_F(PrivateChat, CharactersOutsideGb2312BecomeQuestionMarksOnly) {
  KvUtil::SavePrivateChat(5, 5, 5, "中😀文한!");
  // The emoji takes four UTF-8 bytes and the Korean syllable three, yet each becomes a single '?':
  // replacement goes by character.
  EXPECT_EQ(KvUtil::ReadPrivateChat(5, 5, 5), "中?文?!");
  // Broken UTF-8 from a script costs only the broken bytes.
  KvUtil::SavePrivateChat(5, 5, 6, std::string("a\xE4\xB8") + "b中");
  // The two bytes open a three-byte sequence that never ends. Each gives its own '?', and the b
  // after them is not swallowed.
  EXPECT_EQ(KvUtil::ReadPrivateChat(5, 5, 6), "a??b中");
  // A file that is not GB2312 throughout still reads; the bad bytes become '?'.
  testing_support::WriteFile(Data() / "privatechat_5_5" / "siliao_7", "\xD6\xD0\xFF\x41");
  // D6 D0 is one character; FF cannot start a pair, so it is replaced alone and the 0x41 after it
  // survives as A.
  EXPECT_EQ(KvUtil::ReadPrivateChat(5, 5, 7), "中?A");
}

TEST_F(PrivateChat, IoErrorsAreLoggedNotThrown) {
  // A file where the conversation's directory should be.
  testing_support::WriteFile(Data() / "privatechat_2_2", "x");
  engine::LogCapture log;
  EXPECT_NO_THROW(KvUtil::SavePrivateChat(2, 2, 1, "hi"));
  EXPECT_EQ(KvUtil::ReadPrivateChat(2, 2, 1), "");
  // One error from the save and one from the read.
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 2u);

  // The conversation's file is a directory: reading fails, the old content stays.
  fs::create_directories(Data() / "privatechat_3_3" / "siliao_1");
  // Drops the two earlier errors, so that the count below covers just this read and save.
  log.Clear();
  EXPECT_EQ(KvUtil::ReadPrivateChat(3, 3, 1), "");
  KvUtil::SavePrivateChat(3, 3, 1, "x");
  EXPECT_TRUE(fs::is_directory(Data() / "privatechat_3_3" / "siliao_1"));
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 2u);
}

TEST(TextCodec, RoundTripsGb2312AndMarksTheRest) {
  EXPECT_EQ(engine::Utf8ToGb2312(""), "");
  EXPECT_EQ(engine::Gb2312ToUtf8(engine::Utf8ToGb2312("ASCII only")), "ASCII only");
  const std::string zh = "中文：聊天记录，「引号」";
  EXPECT_EQ(engine::Gb2312ToUtf8(engine::Utf8ToGb2312(zh)), zh);
  EXPECT_EQ(engine::Utf8ToGb2312("中"), "\xD6\xD0");
  EXPECT_EQ(engine::Gb2312ToUtf8("\xD6"), "?") << "a lead byte cut off at the end";
  // Puts a two-byte character behind 100,000 single bytes, so a conversion that stopped at a
  // smaller fixed buffer would lose the end.
  std::string big(100000, 'a');
  big += "中";
  EXPECT_EQ(engine::Gb2312ToUtf8(engine::Utf8ToGb2312(big)), big);
}

}  // namespace
