/*
 * Loads tuning text in two passes: it checks the elements and gathers field and value pairs, then
 * writes the fields. A bad element throws during the first pass, before a field is touched.
 */
#include "match/f_game_define.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <utility>
#include <vector>

#include "datatools/kv_json_tool.h"
#include "match/f_game_def.h"

namespace {
// A number written as text ("3.5", "-0.5", " 2 ", "1e3").
bool ParseFloatText(std::string_view text, float& out) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  size_t b = text.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return false;
  text = text.substr(b, text.find_last_not_of(kSpace) - b + 1);
  if (text.front() == '+') text.remove_prefix(1);
  // from_chars accepts no leading spaces or plus, hence the trimming above, and it may stop early:
  // "3.5x" yields 3.5 without reaching the end, so it is refused.
  auto r = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}
}  // namespace

void FGameDefine::Parse(const std::string& txt) {
  parse.SetValue(std::make_shared<JsonParse::Node>(KvJsonTool::ReadJson(txt)));
  std::shared_ptr<JsonParse> data = parse.GetJsonParseValue("data");
  if (!data) throw KvJsonError("tuning text without a \"data\" array");

  std::vector<std::pair<float*, float>> values;
  const JsonParse::Node& items = *data->GetValue();
  for (size_t i = 0; i < items.size(); ++i) {
    // Shares ownership of the whole array while pointing at one element, so the element is not
    // copied and cannot outlive its array.
    JsonParse item(std::shared_ptr<JsonParse::Node>(data->GetValue(), const_cast<JsonParse::Node*>(&items[i])));
    std::string name = item.GetStringValue("Name");
    std::string val = item.GetStringValue("Val");
    float value = 0;
    if (!ParseFloatText(val, value)) {
      throw KvJsonError("tuning value \"" + name + "\" is not a number: \"" + val + "\"");
    }
    if (float* field = FGameDef::FieldForKey(name)) values.emplace_back(field, value);
  }
  // Written in element order, so the last of two equal keys stays.
  for (auto& [field, value] : values) *field = value;
}
