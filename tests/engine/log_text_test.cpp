#include "engine/core/log_text.h"

#include <gtest/gtest.h>

namespace {

// Server texts in log lines: text stays, everything else is escaped, long ones are cut.
TEST(LogText, KeepsTextAndEscapesTheRest) {
  const struct {
    std::string in;
    size_t max;
    std::string out;
  } cases[] = {
      {"1001|1000", 80, "1001|1000"},
      {"资源释放完毕！", 80, "资源释放完毕！"},
      {std::string("\x1f\x8b\x08\x00\x01", 5), 80, "\\x1f\\x8b\\x08\\x00\\x01"},  // a gzip stream's head
      {"a\r\nb\x7f", 80, "a\\x0d\\x0ab\\x7f"},
      {"\xc3\x28 \xe6\x96", 80, "\\xc3( \\xe6\\x96"},  // broken and cut-short sequences
      {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", 80, "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
      {"\xc2\x85", 80, "\\xc2\\x85"},  // a C1 control
      {"abcdefgh", 5, "abcde..."},
      {"\xff\xfe", 1, "\\xff..."},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::LogText(c.in, c.max), c.out) << c.in;
}

}  // namespace
