// The random generators as the scripts see them, in a real Lua state.
#include <gtest/gtest.h>

#include "datatools/kv_rand.h"
#include "datatools/kv_util_random.h"
#include "lua/state.h"
#include "shell/shell.h"

namespace {

// Gives each test a fresh Lua state with the shell's bindings. The generator in KvUtil::random
// lives outside that state and is shared by the process, so it is cleared before and after each
// test.
class DatatoolsLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::BindAll(state);
    KvUtil::random.reset();
  }
  void TearDown() override { KvUtil::random.reset(); }

  // A failed Lua assert ends the chunk, and its message becomes the text of the test failure.
  void Run(const std::string& code) {
    luaL_loadstring(state.L(), code.c_str());
    std::string err;
    EXPECT_TRUE(state.PCall(0, 0, &err)) << err;
  }
  // The opposite of Run: the chunk has to fail, and its message is returned for the caller to
  // search.
  std::string Error(const std::string& code) {
    luaL_loadstring(state.L(), code.c_str());
    std::string err;
    EXPECT_FALSE(state.PCall(0, 0, &err)) << code;
    return err;
  }

  lua::State state;
};

// An unseeded generator yields zeros, and equal seeds give equal sequences. The float conversion
// uses only the low 23 bits: 8388607 is 2^23 - 1 and gives 1.0, while 8388608 wraps to 0.0.
TEST_F(DatatoolsLuaTest, KvRandInstancesAndSharedInstance) {
  Run(R"(
    local r = KvRand.New()
    assert(r:Get() == 0 and r:GetFloat() == 0)
    r:SetSeed(0)
    assert(r.x == 0 and r.y == 1 and r.z == 1812433254 and r.w == 1900727103)
    local a, b = KvRand.New(), KvRand.New()
    a:SetSeed(9); b:SetSeed(9)
    for i = 1, 10 do assert(a:Get() == b:Get()) end
    assert(KvRand.GetFloatFromInt(8388607) == 1.0 and KvRand.GetFloatFromInt(8388608) == 0.0)
    assert(KvRand.GetByteFromInt(255 * 2^15) == 255)
    KvRand.Instance:SetSeed(42)
    assert(KvRand.Instance.x == 42)
  )");
  // The scripts and C++ must share one instance, so the seed set in Lua is visible here.
  EXPECT_EQ(KvRand::Instance().x, 42u);
}

// Each draw advances the generator, so it is seeded with 999 again before each variant. The same
// draw, 2900114324, exceeds the signed 32-bit range and therefore turns negative in int_Random.
TEST_F(DatatoolsLuaTest, KvUtilGroup) {
  Run(R"(
    KvUtil.InitRandom(999)
    assert(KvUtil.l_Random() == 2900114324, "l_Random")
    KvUtil.InitRandom(999)
    assert(KvUtil.int_Random() < 0)
    KvUtil.InitRandom(999)
    assert(KvUtil.s_Random() == "2900114324")
    assert(KvUtil.SR_A == 1103515245 and KvUtil.SR_M == 4294967296)
    KvUtil.setSeed(0)
    local v = KvUtil.RangedRandomInt(0, 2147483647)
    assert(v == 1559595546, v)
    local f = KvUtil.RangedRandom(1, 2)
    assert(f >= 1 and f < 2)
    local n = KvUtil.Range()
    assert(n >= -10000 and n <= 9999)
    local v2 = KvUtil.Vec3ConvertVec2(Vector3.New(1, 2, 3))
    assert(v2.x == 1 and v2.y == 2)
    local v3 = KvUtil.Vec2ConvertVec3(Vector2.New(4, 5))
    assert(v3.x == 4 and v3.y == 5 and v3.z == 0)
  )");
  EXPECT_NE(Error("KvUtil.setSeed(0); KvUtil.RangedRandomInt(5, 1)").find("greater"), std::string::npos);
}

// Relies on the reset in SetUp: a seed left by another test would let these calls succeed.
TEST_F(DatatoolsLuaTest, SeededRangesBeforeSetSeedRaiseLuaErrors) {
  EXPECT_NE(Error("KvUtil.RangedRandom(0, 1)").find("setSeed"), std::string::npos);
  EXPECT_NE(Error("KvUtil.RangedRandomInt(0, 1)").find("setSeed"), std::string::npos);
}

}  // namespace
