// The fast JSON parse gives the object model's own tree: the same values of the same kinds,
// the same refusals, and the model's reader behind it where simdjson does not take a text.
#include "engine/io/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/same_json.h"

namespace {

using nlohmann::json;

TEST(JsonText, FastTreeIsTheModelsTree) {
  const std::string deep = std::string(300, '[') + std::string(300, ']');  // beyond simdjson's bound here
  for (const std::string& text : {std::string(R"({"a":7,"b":-7,"c":7.0,"e":-0.0,"f":1e2})"),
                                  std::string(R"([18446744073709551615,18446744073709551616,-9223372036854775809])"),
                                  std::string(R"({"k":1,"k":2,"s":"\u00e9\n","t":true,"n":null,"o":{},"l":[]})"), deep,
                                  std::string("{not json"), std::string("[1,]"), std::string("1e999")}) {
    SCOPED_TRACE(text.substr(0, 60));
    const json fast = engine::ParseJsonTree<json>(text, false), model = json::parse(text, nullptr, false);
    ASSERT_EQ(fast.is_discarded(), model.is_discarded());
    if (!fast.is_discarded()) {
      EXPECT_TRUE(testing_support::SameJson(fast, model)) << fast.dump() << " / " << model.dump();
    }
  }
  // "-0": a whole zero either way (simdjson keeps no sign of it).
  EXPECT_EQ(engine::ParseJsonTree<json>("[-0]", false)[0].get<int64_t>(), 0);
  // The same member order in the ordered form, a repeated name in its first place.
  const char* ordered = R"({"z":1,"a":2,"z":3})";
  EXPECT_EQ(engine::ParseJsonTree<nlohmann::ordered_json>(ordered, false).dump(),
            nlohmann::ordered_json::parse(ordered).dump());
  EXPECT_THROW(engine::ParseJsonTree<json>("{", true), json::parse_error);
  EXPECT_EQ(engine::NulByteProblem(std::string("ab\0c", 4)), "a NUL byte at offset 2");
  EXPECT_EQ(engine::NulByteProblem("abc"), "");
}

}  // namespace
