#pragma once
// Fills the FGameDef tuning values from JSON text.
#include <map>
#include <string>

#include "datatools/json_parse.h"

struct FGameDefine {
  static inline std::map<std::string, double> GameDef;  // kept for the match logic; never filled here
  static inline JsonParse parse;

  // `txt` is {"data":[{"Name":"<key>","Val":"<number as text>"},…]}. Each element sets the
  // FGameDef field of its key (see FGameDef::FieldForKey); unknown keys are ignored, a later
  // element wins, and a missing or non-string "Val" reads as "0". Text that is not JSON, a
  // missing "data" array or a "Val" that is not a number throws KvJsonError, and then no
  // field has changed.
  static void Parse(const std::string& txt);
};
