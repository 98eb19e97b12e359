/*
 * Two separate generators sit behind these functions: the congruence stepped by Advance, and the
 * seeded one that setSeed creates and RangedRandom and RangedRandomInt draw from, so seeding one
 * leaves the other alone. Range uses neither.
 */
#include "datatools/kv_util_random.h"

#include <random>
#include <stdexcept>

#include "engine/core/log.h"

namespace KvUtil {

namespace {
uint64_t Advance() {
  // A negative InitRandom seed makes Xn huge and the product wraps at 2^64; the default SR_M
  // divides 2^64, so the remainder stays right. Xn = 0 gives 12345.
  Xn = (SR_A * Xn + SR_C) % SR_M;
  return Xn;
}

KvSeededRandom& Seeded() {
  if (!random) throw std::logic_error("KvUtil.setSeed has not been called: no seeded generator");
  return *random;
}
}  // namespace

void InitRandom(int32_t _xn) {
  Xn = static_cast<uint64_t>(static_cast<int64_t>(_xn));
  engine::Log::Info("Xn" + std::to_string(Xn));
}

uint64_t l_Random() { return Advance(); }

// Draws of 2^31 and above come out negative.
int32_t int_Random() { return static_cast<int32_t>(static_cast<uint32_t>(Advance())); }

std::string s_Random() { return std::to_string(Advance()); }

void setSeed(int32_t seed) { random = std::make_unique<KvSeededRandom>(seed); }

float RangedRandom(float min, float max) {
  KvSeededRandom& r = Seeded();
  float span = max - min;
  return static_cast<float>(r.NextDouble() * static_cast<double>(span) + static_cast<double>(min));
}

int32_t RangedRandomInt(int32_t min, int32_t max) { return Seeded().Next(min, max); }

int32_t Range() {
  // No engine-wide generator exists yet; this one stands in for it, seeded once per run.
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int32_t>(-10000, 9999)(engine);
}

}  // namespace KvUtil
