// The scripts' cjson: integers stay integers and ids keep every digit, the whole text is
// read as the JSON standard reads it, and the options scripts set still do what they did.
#include <gtest/gtest.h>

#include <string>

#include "lua/state.h"
#include "support/lua_text.h"

namespace {

class JsonModule : public ::testing::Test {
 protected:
  // The result of a Lua expression as text ("error: ..." when it raises, without the
  // position of the calling line that every error of a C function carries).
  std::string Eval(const std::string& expr) {
    const std::string code = "local ok, v = pcall(function() return " + expr +
                             " end)\n"
                             "result = ok and tostring(v) or 'error: ' .. tostring(v):gsub('^[^:]*:%d+: ', '')";
    if (!state.DoString(code)) return "<script error>";
    return testing_support::GlobalText(state.L(), "result");
  }
  lua::State state;
};

TEST_F(JsonModule, DecodingKeepsIntegersAndRefusesWhatTheStandardRefuses) {
  ASSERT_TRUE(state.DoString("cjson = require 'cjson'"));
  using namespace std::string_literals;
  struct Case {
    std::string json;  // the text itself (a NUL byte included where there is one)
    const char* expect;
    // What LuaJIT shows where it differs from Lua 5.4 by more than a float's ".0": its
    // numbers are doubles, printed with 14 digits.
    const char* luajit = nullptr;
  } cases[] = {
      // Integers are integers; fractions and exponents are floats; ids keep every digit.
      {"[3]", "3"},
      {"[3.0]", "3.0"},
      {"[1e2]", "100.0"},
      {"[123456789012345]", "123456789012345", "1.2345678901235e+14"},
      {"[9007199254740993]", "9007199254740993", "9.007199254741e+15"},
      {"[-9223372036854775808]", "-9223372036854775808", "-9.2233720368548e+18"},
      {"[18446744073709551616]", "1.844674407371e+19"},
      {"[1.7976931348623157e308]", "1.7976931348623e+308"},
      {"[-1e-400]", "-0.0"},
      {"[3e308]", "error: Number too big to be stored in double at character 2"},
      {"[-371e308]", "error: Number too big to be stored in double at character 2"},
      {R"(["\u4e2d\ud83d\ude00"])", "中😀"},
      {" [ 1 ] \n", "1"},
      // What the JSON standard refuses.
      {"[0x10]", "error: "},
      {"[+1]", "error: Expected value but found invalid token at character 2"},
      {"[01]", "error: "},
      {"[2.]", "error: Miss fraction part in number at character 4"},
      {"[NaN]", "error: Expected value but found invalid token"},
      {"[Infinity]", "error: "},
      {"[\"a\tb\"]", "error: Invalid escape or control character in string"},
      {"[1,]", "error: "},
      {"{\"a\":1,}", "error: "},
      {"", "error: Expected value but found the end of the text at character 1"},
      // The whole text: nothing may follow the value, a NUL byte and what comes after it too.
      {"[1]x", "error: Expected the end but found more text at character 4"},
      {"[1]\0garbage"s, "error: Expected the end but found more text at character 4"},
      {"[\"a\0b\"]"s, "error: "},
  };
  for (const Case& c : cases) {
    // The text goes to Lua in a long string, byte for byte.
    const std::string got = Eval("cjson.decode([==[" + c.json + "]==])[1]");
    const std::string expect = lua::kLuaJit && c.luajit ? c.luajit : testing_support::AsPrinted(c.expect);
    EXPECT_EQ(got.substr(0, expect.size()), expect) << c.json << " -> " << got;
  }
  if (!lua::kLuaJit) {
    EXPECT_EQ(Eval("math.type(cjson.decode('[3]')[1])"), "integer");
  }
  // An id goes back to the server as it came, on both runtimes (LuaJIT's doubles hold it).
  EXPECT_EQ(Eval("cjson.encode(cjson.decode('{\"id\":123456789012345}'))"), R"({"id":123456789012345})");
  EXPECT_EQ(Eval("'item_' .. cjson.decode('{\"id\": 3}').id"), "item_3");
  EXPECT_EQ(Eval("cjson.decode('[null]')[1] == cjson.null"), "true");
  // NaN and Infinity only when asked for.
  EXPECT_EQ(Eval("(function() cjson.decode_invalid_numbers(true) return cjson.decode('[-Infinity]')[1] end)()"),
            "-inf");
  EXPECT_EQ(Eval("cjson.decode(string.rep('[', 1001) .. string.rep(']', 1001))"),
            "error: Found too many nested data structures (1001) at character 1001");
  EXPECT_EQ(Eval("cjson.decode_max_depth(2) and cjson.decode('[[1]]')[1][1]"), "1");
}

TEST_F(JsonModule, EncodingWritesIntegersExactlyAndKeepsTheOptions) {
  ASSERT_TRUE(state.DoString("cjson = require 'cjson'"));
  struct Case {
    const char* lua;
    const char* expect;
  } cases[] = {
      {"{id = 123456789012345}", R"({"id":123456789012345})"},
      {"{id = 2^53}", R"({"id":9007199254740992})"},
      {"6 / 2", "3"},
      {"0.1", "0.1"},
      {"1 / 3", "0.33333333333333"},
      {"{1, 2, 'x', true, cjson.null}", R"([1,2,"x",true,null])"},
      {"{}", "{}"},
      {"'a/b\"\\n\\1'", R"("a\/b\"\n\u0001")"},
      {"{[1] = 'a', [3] = 'c'}", R"(["a",null,"c"])"},
      {"{[1] = 1, [100] = 2}", "error: Cannot serialise table: excessively sparse array"},
      {"{[true] = 1}", "error: Cannot serialise boolean: table key must be a number or string"},
      {"{f = print}", "error: Cannot serialise function: type not supported"},
      {"math.huge", "error: Cannot serialise number: must not be NaN or Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(std::string("cjson.encode(") + c.lua + ")"), c.expect) << c.lua;
  if (!lua::kLuaJit) {
    EXPECT_EQ(Eval("cjson.encode({id = math.maxinteger})"), R"({"id":9223372036854775807})");
  }

  ASSERT_TRUE(state.DoString(R"(
    deep = {} local t = deep for i = 1, 1001 do t[1] = {} t = t[1] end
    cjson.encode_sparse_array(true)
    cjson.encode_invalid_numbers('null')
    cjson.encode_number_precision(17)
    other = cjson.new()
  )"));
  EXPECT_EQ(Eval("cjson.encode(deep)"), "error: Cannot serialise, excessive nesting (1001)");
  EXPECT_EQ(Eval("cjson.encode({[1] = 1, [100] = 2}):len()"), "15") << "written as an object";
  EXPECT_EQ(Eval("cjson.encode({math.huge})"), "[null]");
  EXPECT_EQ(Eval("cjson.encode(0.1)"), "0.10000000000000001");
  EXPECT_EQ(Eval("other.encode(0.1) .. ' ' .. other.encode_number_precision()"), "0.1 14") << "new() has its own";
  EXPECT_EQ(Eval("cjson.encode_number_precision(18)"),
            "error: bad argument #1 to 'encode_number_precision' (expected integer between 1 and 17)");
  // cjson.safe answers nil and the message instead of raising.
  EXPECT_EQ(Eval("select(2, require('cjson.safe').decode('[1,'))"),
            "Expected value but found invalid token at character 4");
  EXPECT_EQ(Eval("require('cjson.safe').decode('[1,') == nil"), "true");
}

}  // namespace
