// Every reader of JSON from outside reads the whole text: a NUL byte is not the end of it, so
// `{"a":1}` followed by a NUL and anything else is refused, by each reader with its cause.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "datatools/kv_json_tool.h"
#include "engine/content/object_template.h"
#include "sdk_fixture.h"

using namespace qelsdk;
using testing_support::WriteFile;

namespace {

class WholeJsonText : public SdkFixture {
 protected:
  void SetUp() override {
    Start("android");
    QelSdkImp::Instance().Init();
  }
  // The --sdk file's reader, through a file; "" when it was read, else its error.
  std::string SdkFileError(const std::string& text) {
    WriteFile(dir.path() / "sdk.json", text);
    try {
      SdkSimulatorConfig::FromFile((dir.path() / "sdk.json").string());
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

TEST_F(WholeJsonText, NulBytesAreRefusedByEveryReader) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string refusal;  // "" when every reader takes the text
  };
  const Case cases[] = {
      {R"({"uid":1})", ""},
      {"{\"uid\":1}\0garbage"s, "a NUL byte at offset 9"},
      {"{\"uid\":1}\0"s, "a NUL byte at offset 9"},
      {"{\"uid\":1}  \0  "s, "a NUL byte at offset 11"},
      {"{\"uid\":\"a\0b\"}"s, "a NUL byte at offset 9"},
      {"\0{\"uid\":1}"s, "a NUL byte at offset 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const bool taken = c.refusal.empty();
    // The reflection serializer (and the node reader under it).
    try {
      KvJsonTool::JsonStrToObject(c.text);
      EXPECT_TRUE(taken);
    } catch (const KvJsonError& e) {
      EXPECT_EQ(std::string(e.what()), "not JSON: " + c.refusal);
    }
    // The template reader.
    std::string error;
    EXPECT_EQ(engine::ObjectTemplate::Parse(c.text, "T", &error) != nullptr, taken);
    if (!taken) {
      EXPECT_EQ(error, "template 'T' is not valid JSON: " + c.refusal);
    }
    // The SDK message parser.
    lua.clear();
    engine::LogCapture log;
    Deliver("LoginSuccess", c.text);
    EXPECT_EQ(LuaNames(), taken ? std::vector<std::string>{"Account.LoginSucc"} : std::vector<std::string>{});
    if (!taken) {
      EXPECT_TRUE(log.Contains("QelSdkListener: refused a message with " + c.refusal));
    }
    // The --sdk file, named in its error like every other error there.
    const std::string sdk = SdkFileError(c.text);
    if (taken)
      EXPECT_EQ(sdk, "");
    else
      EXPECT_EQ(sdk, (dir.path() / "sdk.json").string() + ": SDK simulator configuration: not valid JSON (" +
                         c.refusal + ")");
  }
}

TEST_F(WholeJsonText, OutOfRangeNumbersInTheSdkFileNameTheFile) {
  struct Case {
    const char* text;
    const char* cause;
  };
  for (const Case& c : {Case{R"({"isAdult": 1e999})", "number overflow parsing '1e999'"},
                        Case{R"({"isAdult": 5000000000})", "\"isAdult\" is out of range (5000000000)"},
                        Case{R"({"exitResult": -2147483649})", "\"exitResult\" is out of range (-2147483649)"},
                        Case{R"({"metaData": {"SubChannel": 2147483648}})", "\"metaData\" is out of range"}}) {
    const std::string error = SdkFileError(c.text);
    EXPECT_EQ(error.rfind((dir.path() / "sdk.json").string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
  EXPECT_EQ(SdkFileError(R"({"isAdult": 2147483647, "exitResult": -2147483648, "metaData": {"a": 0}})"), "");
}

}  // namespace
