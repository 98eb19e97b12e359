#pragma once
// The player cards of a match, filled from a JSON array of card objects.
#include <cstdint>
#include <map>
#include <string>

#include "datatools/json_parse.h"
#include "match/player_info_def.h"

struct PalyerInfoDefine {
  static inline std::map<int32_t, PlayerInfoDef> dic_playerInfos;
  static inline JsonParse parse;

  // Stores a new card parsed from element i under key i (the position in the array, not the
  // card id), replacing an earlier entry under i; keys past the array's end are kept. Text
  // that is not a JSON array, or a bad card, throws KvJsonError, and then nothing changed.
  static void Parse(const std::string& txt);
  // The ratings of entry idx; an absent entry throws std::out_of_range.
  static const CARD_ATTR& getFiveInfo(int32_t idx);
};
