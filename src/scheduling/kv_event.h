/*
 * Gives the listener table's string keys one spelling in code, so a mistyped name fails to compile
 * instead of quietly reaching no listener. As inline statics, the strings are shared by all
 * translation units.
 */
#pragma once
// Predefined event names; each value is its field's name.
#include <string>

struct KvEvent {
  struct BTEvent {
    static inline const std::string BT_START_ACTION = "BT_START_ACTION";
    static inline const std::string BT_DIED = "BT_DIED";
    static inline const std::string BT_BACK_TOWN = "BT_BACK_TOWN";
    static inline const std::string MAP_CREATE_SELF = "MAP_CREATE_SELF";
    static inline const std::string MAP_CREATE_OTHERS = "MAP_CREATE_OTHERS";
    static inline const std::string MAP_BATTLE_IDLE = "MAP_BATTLE_IDLE";
    static inline const std::string MAP_CHAR_ADVEN = "MAP_CHAR_ADVEN";
    static inline const std::string MAP_KILL_ADVEN = "MAP_KILL_ADVEN";
  };
};
