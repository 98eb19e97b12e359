#include <gtest/gtest.h>

#include <cmath>

#include "datatools/kv_rand.h"
#include "datatools/kv_seeded_random.h"
#include "datatools/kv_util_random.h"
#include "engine/core/log.h"

namespace {

TEST(KvRand, UnseededDrawsAreZero) {
  KvRand r;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Get(), 0u);
    EXPECT_EQ(r.GetFloat(), 0.0f);
  }
}

TEST(KvRand, SeedWordsAndSequence) {
  KvRand r;
  r.SetSeed(0);
  EXPECT_EQ(r.x, 0u);
  EXPECT_EQ(r.y, 1u);
  EXPECT_EQ(r.z, 1812433254u);
  EXPECT_EQ(r.w, 1900727103u);
  EXPECT_EQ(r.GetSeed(), 0u);

  // xorshift128 step by hand: t = x ^ x<<11, w' = w ^ w>>19 ^ t ^ t>>8.
  KvRand s;
  s.SetSeed(12345);
  uint32_t x = s.x, w = s.w;
  uint32_t t = x ^ (x << 11);
  uint32_t expected = w ^ (w >> 19) ^ t ^ (t >> 8);
  EXPECT_EQ(s.Get(), expected);
  EXPECT_EQ(s.GetSeed(), 12345u * 1812433253u + 1u);  // x moved on to the old y

  // Two generators seeded alike draw alike; the shared instance is one object.
  KvRand a, b;
  a.SetSeed(77);
  b.SetSeed(77);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Get(), b.Get());
  EXPECT_EQ(&KvRand::Instance(), &KvRand::Instance());
}

TEST(KvRand, FloatAndByteFromInt) {
  EXPECT_EQ(KvRand::GetFloatFromInt(8388607), 1.0f);
  EXPECT_EQ(KvRand::GetFloatFromInt(8388608), 0.0f);
  EXPECT_EQ(KvRand::GetFloatFromInt(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(KvRand::GetFloatFromInt(1), 1.192093e-7f);
  EXPECT_EQ(KvRand::GetByteFromInt(0xFF << 15), 255);
  EXPECT_EQ(KvRand::GetByteFromInt(0x7FFF), 0);
  EXPECT_EQ(KvRand::GetByteFromInt(1u << 23), 0);

  KvRand r;
  r.SetSeed(3);
  for (int i = 0; i < 1000; ++i) {
    float f = r.GetFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    float sf = r.GetSignedFloat();
    ASSERT_GE(sf, -1.0f);
    ASSERT_LE(sf, 1.0f);
  }
}

TEST(KvUtilRandom, LinearCongruence) {
  KvUtil::InitRandom(999);
  EXPECT_EQ(KvUtil::l_Random(), 2900114324u);

  engine::LogCapture log;
  KvUtil::InitRandom(-1);
  EXPECT_EQ(KvUtil::Xn, UINT64_MAX);
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Xn18446744073709551615"));
  EXPECT_EQ(KvUtil::l_Random(), 3191464396u);

  // States at or above 2^31 come out negative from int_Random; s_Random is decimal text.
  KvUtil::InitRandom(999);
  EXPECT_EQ(KvUtil::int_Random(), static_cast<int32_t>(2900114324u));
  EXPECT_LT(static_cast<int32_t>(2900114324u), 0);
  KvUtil::InitRandom(999);
  EXPECT_EQ(KvUtil::s_Random(), "2900114324");
  EXPECT_EQ(KvUtil::l_Random(), (1103515245ull * 2900114324ull + 12345ull) % 4294967296ull);
}

TEST(KvSeededRandom, ReproducesThePlatformSequence) {
  // Known first draws of the platform's seeded generator for seed 0.
  KvSeededRandom r(0);
  EXPECT_EQ(r.Next(), 1559595546);
  EXPECT_EQ(r.Next(), 1755192844);
  EXPECT_EQ(r.Next(), 1649316166);
  KvSeededRandom d(0);
  EXPECT_NEAR(d.NextDouble(), 0.7262432699679598, 1e-15);

  // Negative seeds use the magnitude; the extreme seed does not overflow.
  KvSeededRandom a(-42), b(42);
  EXPECT_EQ(a.Next(), b.Next());
  KvSeededRandom m(INT32_MIN);
  for (int i = 0; i < 1000; ++i) {
    int32_t v = m.Next(-5, 5);
    ASSERT_GE(v, -5);
    ASSERT_LT(v, 5);
  }
  EXPECT_EQ(m.Next(3, 3), 3);
  EXPECT_THROW(m.Next(5, 4), std::out_of_range);
  // The large-range path stays inside the range.
  for (int i = 0; i < 1000; ++i) {
    int32_t v = m.Next(INT32_MIN, INT32_MAX);
    ASSERT_LT(v, INT32_MAX);
  }
}

TEST(KvUtilRandom, SeededRangesNeedSetSeed) {
  KvUtil::random.reset();
  EXPECT_THROW(KvUtil::RangedRandom(0, 1), std::logic_error);
  EXPECT_THROW(KvUtil::RangedRandomInt(0, 1), std::logic_error);

  KvUtil::setSeed(0);
  KvSeededRandom ref(0);
  EXPECT_EQ(KvUtil::RangedRandom(2.0f, 4.0f), static_cast<float>(ref.NextDouble() * 2.0 + 2.0));
  EXPECT_EQ(KvUtil::RangedRandomInt(10, 20), ref.Next(10, 20));
  EXPECT_THROW(KvUtil::RangedRandomInt(2, 1), std::out_of_range);
  KvUtil::random.reset();

  for (int i = 0; i < 1000; ++i) {
    int32_t v = KvUtil::Range();
    ASSERT_GE(v, -10000);
    ASSERT_LE(v, 9999);
  }
  EXPECT_EQ(KvUtil::Vec3ConvertVec2({1, 2, 3}), glm::vec2(1, 2));
  EXPECT_EQ(KvUtil::Vec2ConvertVec3({1, 2}), glm::vec3(1, 2, 0));
}

}  // namespace
