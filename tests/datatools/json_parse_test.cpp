/*
 * Checks a cursor over a shared JSON node whose typed getters answer with a default instead of
 * converting or failing. Most tests parse a short text through one helper and then ask for members
 * by key. GetJsonData is the strict exception: it throws when the key is missing.
 */
#include "datatools/json_parse.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "datatools/kv_class_registry.h"
#include "engine/core/log.h"

namespace {

using Node = JsonParse::Node;

// Node::parse throws on malformed text, so the texts given here must be valid JSON.
JsonParse Over(const char* text) { return JsonParse(std::make_shared<Node>(Node::parse(text))); }

TEST(JsonParse, TypedGettersAreStrict) {
  JsonParse p = Over(R"({"b":true,"i":7,"big":5000000000,"d":0.5,"s":"txt","o":{"x":1},"a":[1,2],"n":null})");
  EXPECT_TRUE(p.GetBoolValue("b"));
  EXPECT_EQ(p.GetIntValue("i"), 7);
  EXPECT_EQ(p.GetLongValue("big"), 5000000000LL);
  EXPECT_EQ(p.GetDoubleValue("d"), 0.5);
  EXPECT_EQ(p.GetStringValue("s"), "txt");

  // Each getter gives its default for a member of another kind or a missing one.
  EXPECT_FALSE(p.GetBoolValue("i"));
  EXPECT_EQ(p.GetIntValue("s"), 0);
  // 5000000000 does not fit in 32 bits, and the getter gives 0 instead of a cut-off number.
  EXPECT_EQ(p.GetIntValue("big"), 0);
  EXPECT_EQ(p.GetIntValue("d"), 0);
  EXPECT_EQ(p.GetLongValue("i"), 0);  // a 32-bit integer is not a 64-bit one
  EXPECT_EQ(p.GetDoubleValue("i"), 0.0);
  EXPECT_EQ(p.GetStringValue("missing"), "0");
  EXPECT_EQ(p.GetStringValue("i"), "0");
  EXPECT_EQ(p.GetStringValue("n"), "0");

  ASSERT_TRUE(p.GetObjectValue("o"));
  EXPECT_EQ((*p.GetObjectValue("o"))["x"], 1);
  EXPECT_FALSE(p.GetObjectValue("a"));
  auto arr = p.GetJsonParseValue("a");
  ASSERT_TRUE(arr);
  EXPECT_EQ(arr->Tostring(), "[1,2]");
  EXPECT_FALSE(p.GetJsonParseValue("o"));

  // A member that is present but null comes back as a null node, so it can be told from a missing
  // one.
  EXPECT_EQ(p.GetJsonData("n"), Node());
  EXPECT_THROW(p.GetJsonData("missing"), KvJsonError);
}

TEST(JsonParse, UnsetOrNonObjectValueGivesDefaults) {
  JsonParse unset;
  EXPECT_FALSE(unset.GetBoolValue("a"));
  EXPECT_EQ(unset.GetStringValue("a"), "0");
  EXPECT_EQ(unset.Tostring(), "");
  EXPECT_THROW(unset.GetJsonData("a"), KvJsonError);

  JsonParse arr = Over("[1]");
  // The key "0" is not taken as an index into the array.
  EXPECT_EQ(arr.GetIntValue("0"), 0);
  arr.SetValue(Node::parse(R"({"k":2})"));
  EXPECT_EQ(arr.GetIntValue("k"), 2);
  EXPECT_EQ(arr.Tostring(), R"({"k":2})");
}

TEST(JsonParse, SubCursorOutlivesItsParent) {
  std::shared_ptr<JsonParse> sub;
  {
    JsonParse p = Over(R"({"a":[{"x":1}]})");
    // The parent cursor is destroyed at the end of this block, before the sub-cursor is used.
    sub = p.GetJsonParseValue("a");
  }
  EXPECT_EQ(sub->Tostring(), R"([{"x":1}])");
}

TEST(JsonParse, ErrorLogsMissKey) {
  engine::LogCapture log;
  JsonParse().Error("abc");
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "miss keyabc"));
}

}  // namespace
