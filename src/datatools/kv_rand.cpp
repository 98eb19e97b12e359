#include "datatools/kv_rand.h"

void KvRand::SetSeed(uint32_t seed) {
  x = seed;
  y = x * 1812433253u + 1u;
  z = y * 1812433253u + 1u;
  w = z * 1812433253u + 1u;
}

uint32_t KvRand::Get() {
  uint32_t t = x ^ (x << 11);
  x = y;
  y = z;
  z = w;
  w = w ^ (w >> 19) ^ t ^ (t >> 8);
  return w;
}

float KvRand::GetFloatFromInt(uint32_t value) {
  // 1.192093e-7 as a float is one unit in the last place above 2^-23, so 8388607 maps to 1.
  constexpr float kScale = 1.192093e-7f;
  return static_cast<float>(value & 0x7FFFFFu) * kScale;
}
