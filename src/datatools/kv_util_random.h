#pragma once
// The random-number group of KvUtil: a linear congruential generator in class-wide state, the
// platform's seeded generator, an unseeded draw, and vector conversions. Main thread only.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "datatools/kv_seeded_random.h"

namespace KvUtil {

inline uint64_t SR_A = 1103515245;
inline uint64_t SR_C = 12345;
inline uint64_t SR_M = 4294967296;  // 2^32
inline uint64_t Xn = 999;           // the congruence's state, shared by every caller
// The seeded generator; none until setSeed.
inline std::unique_ptr<KvSeededRandom> random;

// Sets Xn (sign-extended) and logs "Xn<value>".
void InitRandom(int32_t _xn);
uint64_t l_Random();
int32_t int_Random();
std::string s_Random();

void setSeed(int32_t seed);
// Both throw std::logic_error before setSeed; RangedRandomInt throws std::out_of_range when
// min > max.
float RangedRandom(float min, float max);
int32_t RangedRandomInt(int32_t min, int32_t max);
// In [-10000, 9999], from the process-wide unseeded generator.
int32_t Range();

inline glm::vec2 Vec3ConvertVec2(const glm::vec3& vec3) { return {vec3.x, vec3.y}; }
inline glm::vec3 Vec2ConvertVec3(const glm::vec2& vec2) { return {vec2.x, vec2.y, 0.0f}; }

}  // namespace KvUtil
