#pragma once
// One player card: identity, level, position, skills and the 23 attribute ratings.
#include <array>
#include <cstdint>

#include "datatools/json_parse.h"

// X(suffix): the ratings in order; each field is CARD_ATTR_<suffix>, read from the member <suffix>.
#define COVE_CARD_ATTR_FIELDS(X) \
  X(TOUQIU)                      \
  X(YUANSHE)                     \
  X(CHOUSHE)                     \
  X(HUXIANQIU)                   \
  X(DIANQIU)                     \
  X(JIASU)                       \
  X(LINGHUO)                     \
  X(FANYING)                     \
  X(BAITUO)                      \
  X(PANDAI)                      \
  X(KOGNQIU)                     \
  X(CHANGCHUAN)                  \
  X(DUANCHUAN)                   \
  X(QIANGZHUANG)                 \
  X(TANTIAO)                     \
  X(QIANGDUAN)                   \
  X(BAOFALI)                     \
  X(DINGREN)                     \
  X(FANGSHOUZHANWEI)             \
  X(GK_FANYING)                  \
  X(PUJIU)                       \
  X(DAJIAOKAIQIU)                \
  X(GK_SHOUKONGQIU)

struct CARD_ATTR {
#define COVE_CARD_ATTR_DECLARE(suffix) int32_t CARD_ATTR_##suffix = 0;
  COVE_CARD_ATTR_FIELDS(COVE_CARD_ATTR_DECLARE)
#undef COVE_CARD_ATTR_DECLARE
  bool operator==(const CARD_ATTR&) const = default;
};

struct PlayerInfoDef {
  static constexpr size_t kSkillCount = 10;

  int32_t CardID = 0;
  CARD_ATTR FiveInfo;
  int32_t Level = 0;
  int32_t JieLevel = 0;
  int32_t PosID = 0;
  int32_t QiuYiID = 0;
  int32_t DintSort = 0;
  std::array<int32_t, kSkillCount> Skills{};

  // Fills the card from a JSON object: "ID", "Level", "JieLevel", "PosID", "QiuYiID" and
  // "DingSort" (0 when missing or not an integer), "Skills" copied from index 0, and the
  // ratings from the object "FiveInfo". More than 10 skills, or a skill that is not an
  // integer, throws KvJsonError (and leaves the card as it was).
  void Parse(const JsonParse::Node& data);
};
