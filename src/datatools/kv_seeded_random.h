#pragma once
// The platform library's standard seeded generator (Knuth's subtractive method, 55 words),
// reproducing its sequence for a given seed, so that scripts seeded alike draw alike.
#include <cstdint>

class KvSeededRandom {
 public:
  explicit KvSeededRandom(int32_t seed);

  // In [0, 2^31 - 1).
  int32_t Next();
  // In [minValue, maxValue); minValue when they are equal. Throws std::out_of_range when
  // minValue > maxValue.
  int32_t Next(int32_t minValue, int32_t maxValue);
  // In [0, 1).
  double NextDouble() { return Sample(); }

 private:
  int32_t InternalSample();
  double Sample() { return InternalSample() * (1.0 / 2147483647.0); }
  double SampleForLargeRange();

  int32_t seedArray_[56];
  int inext_ = 0;
  int inextp_ = 21;
};
