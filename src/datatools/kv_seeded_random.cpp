/*
 * Draws repeatable numbers by subtracting pairs of entries in a table that the constructor fills
 * from the seed. Every draw goes through InternalSample, which overwrites one entry and advances
 * both indices, so each call changes what later calls return.
 */
#include "datatools/kv_seeded_random.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {
constexpr int32_t kBig = 2147483647;
constexpr int32_t kSeed = 161803398;
}  // namespace

KvSeededRandom::KvSeededRandom(int32_t seed) {
  // INT32_MIN has no positive counterpart, so std::abs would overflow. Seeds 5 and -5 give the
  // same sequence.
  int32_t subtraction = seed == INT32_MIN ? kBig : std::abs(seed);
  int32_t mj = kSeed - subtraction;
  seedArray_[0] = 0;
  seedArray_[55] = mj;
  int32_t mk = 1;
  for (int i = 1; i < 55; ++i) {
    // 21 and 55 share no factor, so the steps 21, 42, 8 and so on reach each index from 1 to 54
    // once.
    int ii = (21 * i) % 55;
    seedArray_[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += kBig;
    mj = seedArray_[ii];
  }
  for (int k = 1; k < 5; ++k) {
    for (int i = 1; i < 56; ++i) {
      // Wraps in the original's 32-bit arithmetic before the correction below.
      seedArray_[i] = static_cast<int32_t>(static_cast<uint32_t>(seedArray_[i]) -
                                           static_cast<uint32_t>(seedArray_[1 + (i + 30) % 55]));
      if (seedArray_[i] < 0) seedArray_[i] += kBig;
    }
  }
}

int32_t KvSeededRandom::InternalSample() {
  int next = inext_ + 1;
  int nextp = inextp_ + 1;
  if (next >= 56) next = 1;
  if (nextp >= 56) nextp = 1;
  int32_t ret = seedArray_[next] - seedArray_[nextp];
  if (ret == kBig) --ret;
  if (ret < 0) ret += kBig;
  seedArray_[next] = ret;
  inext_ = next;
  inextp_ = nextp;
  return ret;
}

int32_t KvSeededRandom::Next() { return InternalSample(); }

double KvSeededRandom::SampleForLargeRange() {
  int32_t result = InternalSample();
  bool negative = InternalSample() % 2 == 0;
  if (negative) result = -result;
  double d = result;
  // Shifts a result between -(kBig - 1) and kBig - 1 to start at 0; the division then keeps it
  // below 1.
  d += kBig - 1;
  d /= 2.0 * kBig - 1;
  return d;
}

int32_t KvSeededRandom::Next(int32_t minValue, int32_t maxValue) {
  if (minValue > maxValue) {
    throw std::out_of_range("minValue " + std::to_string(minValue) + " is greater than maxValue " +
                            std::to_string(maxValue));
  }
  int64_t range = static_cast<int64_t>(maxValue) - minValue;
  // A wider range than this takes two draws instead of one.
  if (range <= kBig) return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
  return static_cast<int32_t>(static_cast<int64_t>(SampleForLargeRange() * static_cast<double>(range)) + minValue);
}
