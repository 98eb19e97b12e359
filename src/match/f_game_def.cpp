/*
 * Expands the header's field list twice, into a key table and into a reset, so a field added there
 * is covered by both.
 */
#include "match/f_game_def.h"

#include <string>
#include <unordered_map>

float* FGameDef::FieldForKey(std::string_view key) {
  // Built on the first call; the views point at string literals, which outlive the map.
  static const std::unordered_map<std::string_view, float*> kFields = [] {
    std::unordered_map<std::string_view, float*> m;
#define COVE_FGAMEDEF_KEY(name, value) m.emplace(#name, &FGameDef::name);
    COVE_FGAMEDEF_FIELDS(COVE_FGAMEDEF_KEY)
#undef COVE_FGAMEDEF_KEY
    m.erase("PmidShoot");
    m.erase("passASpeed");
    m.erase("shootASpeed");
    // Added after the erases, so a renamed field is left with one key.
    m.emplace("midShoot", &FGameDef::PmidShoot);
    m.emplace("passAddSpeed", &FGameDef::passASpeed);
    m.emplace("shootAddSpeed", &FGameDef::shootASpeed);
    return m;
  }();
  auto it = kFields.find(key);
  return it == kFields.end() ? nullptr : it->second;
}

void FGameDef::Reset() {
#define COVE_FGAMEDEF_RESET(name, value) FGameDef::name = value;
  COVE_FGAMEDEF_FIELDS(COVE_FGAMEDEF_RESET)
#undef COVE_FGAMEDEF_RESET
}
