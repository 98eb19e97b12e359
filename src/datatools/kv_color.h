#pragma once
// An RGBA colour with float channels, as the engine's colour value type is written by the
// JSON tool ("r", "g", "b", "a").
struct KvColor {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const KvColor&) const = default;
};
