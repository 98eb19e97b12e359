#pragma once
// 16-bit PCM WAV files made in memory, for the tests and the benchmarks (header-only: the
// benchmarks do not link the tests' support library).
#include <cstdint>
#include <string>

namespace testing_support {

// The header of a 16-bit PCM WAV; the samples follow.
inline std::string WavHeader(int frames, int channels, int rate) {
  const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
  std::string s = "RIFF";
  auto u32 = [&s](uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&s](uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  u32(36 + dataSize);
  s += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  s += "data";
  u32(dataSize);
  return s;
}

inline void AddSample(std::string& s, int16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace testing_support
