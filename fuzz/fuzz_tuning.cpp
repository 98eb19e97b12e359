// Any text through the two football tuning parsers: only KvJsonError may come out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datatools/kv_class_registry.h"
#include "match/f_game_define.h"
#include "match/palyer_info_define.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    FGameDefine::Parse(text);
  } catch (const KvJsonError&) {
  }
  try {
    PalyerInfoDefine::Parse(text);
    for (auto& [idx, card] : PalyerInfoDefine::dic_playerInfos) (void)PalyerInfoDefine::getFiveInfo(idx);
  } catch (const KvJsonError&) {
  }
  return 0;
}
