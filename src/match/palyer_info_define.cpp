/*
 * Turns card JSON into entries of a shared map and looks up their ratings by array position.
 */
#include "match/palyer_info_define.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

#include "datatools/kv_json_tool.h"

void PalyerInfoDefine::Parse(const std::string& txt) {
  auto root = std::make_shared<JsonParse::Node>(KvJsonTool::ReadJson(txt));
  if (!root->is_array())
    throw KvJsonError(std::string("player cards: expected a JSON array, got ") + root->type_name());
  parse.SetValue(root);
  std::vector<PlayerInfoDef> cards(root->size());
  // Cards are parsed into a local list first, so a bad one throws before the map is touched.
  for (size_t i = 0; i < root->size(); ++i) cards[i].Parse((*root)[i]);
  for (size_t i = 0; i < cards.size(); ++i) dic_playerInfos[static_cast<int32_t>(i)] = std::move(cards[i]);
}

// The reference points into the map, so a later Parse can change what it shows.
const CARD_ATTR& PalyerInfoDefine::getFiveInfo(int32_t idx) {
  auto it = dic_playerInfos.find(idx);
  if (it == dic_playerInfos.end()) throw std::out_of_range("no player card at " + std::to_string(idx));
  return it->second.FiveInfo;
}
