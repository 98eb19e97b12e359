/*
 * Turns one JSON object into a card: a borrowing cursor supplies the plain numbers, then the
 * optional skills and ratings, and the result replaces this card only at the end.
 */
#include "match/player_info_def.h"

#include <nlohmann/json.hpp>

#include <string>

#include "datatools/kv_class_registry.h"

void PlayerInfoDef::Parse(const JsonParse::Node& data) {
  // A cursor that borrows `data` for the length of this call.
  JsonParse p(
      std::shared_ptr<JsonParse::Node>(std::shared_ptr<JsonParse::Node>(), const_cast<JsonParse::Node*>(&data)));
  // A throw below leaves only this copy half filled. It starts from the present values: without
  // "FiveInfo" the old ratings stay, and a list of 3 skills replaces slots 0 to 2 and keeps 3 to
  // 9.
  PlayerInfoDef card = *this;
  card.CardID = p.GetIntValue("ID");
  card.Level = p.GetIntValue("Level");
  card.JieLevel = p.GetIntValue("JieLevel");
  card.PosID = p.GetIntValue("PosID");
  card.QiuYiID = p.GetIntValue("QiuYiID");
  card.DintSort = p.GetIntValue("DingSort");

  if (std::shared_ptr<JsonParse> skills = p.GetJsonParseValue("Skills")) {
    const JsonParse::Node& list = *skills->GetValue();
    if (list.size() > kSkillCount) {
      throw KvJsonError("card " + std::to_string(card.CardID) + " has " + std::to_string(list.size()) +
                        " skills; at most " + std::to_string(kSkillCount));
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const JsonParse::Node& s = list[i];
      // Checked before the cast, which would otherwise cut a wider number down silently.
      if (!JsonParse::IsInt32(s)) {
        throw KvJsonError("card " + std::to_string(card.CardID) + " skill " + std::to_string(i) +
                          " is not a 32-bit integer");
      }
      card.Skills[i] = static_cast<int32_t>(s.get<int64_t>());
    }
  }

  if (std::shared_ptr<JsonParse::Node> five = p.GetObjectValue("FiveInfo")) {
    JsonParse f(five);
// For TOUQIU this becomes card.FiveInfo.CARD_ATTR_TOUQIU = f.GetIntValue("TOUQIU").
#define COVE_CARD_ATTR_READ(suffix) card.FiveInfo.CARD_ATTR_##suffix = f.GetIntValue(#suffix);
    COVE_CARD_ATTR_FIELDS(COVE_CARD_ATTR_READ)
#undef COVE_CARD_ATTR_READ
  }
  *this = std::move(card);
}
