#pragma once
// Xorshift generator with 128 bits of state (shifts 11, 8, 19), seeded by the scripts. Every
// instance has its own state; Instance() is the shared one.
#include <cstdint>

#include "framework/singleton.h"

class KvRand : public Tessel::Singleton<KvRand> {
 public:
  uint32_t x = 0, y = 0, z = 0, w = 0;  // all 0 until SetSeed: every draw is then 0

  void SetSeed(uint32_t seed);
  uint32_t Get();
  // In [0, 1]: the largest draw maps to exactly 1.
  float GetFloat() { return GetFloatFromInt(Get()); }
  float GetSignedFloat() { return 2.0f * GetFloatFromInt(Get()) - 1.0f; }
  uint32_t GetSeed() const { return x; }

  static float GetFloatFromInt(uint32_t value);
  static uint8_t GetByteFromInt(uint32_t value) { return static_cast<uint8_t>((value >> 15) & 0xFF); }
};
