/*
 * Builds test media in memory: the texture is filled pixel by pixel, the PNG and the archive go
 * through the engine's own encoder and writer, and the WAV is written out byte by byte.
 */
#include "support/media.h"

#include <gtest/gtest.h>

#include "engine/content/texture2d.h"
#include "engine/io/archive.h"
#include "engine/io/image.h"

namespace testing_support {

std::shared_ptr<engine::Texture2D> Solid(int w, int h, glm::vec4 color) {
  auto t = std::make_shared<engine::Texture2D>(w, h, "solid");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, color);
  return t;
}

std::string Png(int w, int h, uint8_t fill) {
  engine::RgbaImage img;
  img.width = w;
  img.height = h;
  img.rgba.assign(static_cast<size_t>(w * h * 4), fill);
  return engine::EncodePng(img);
}

std::string Wav(int frames, int channels, int rate) {
  // Shifts pick out the bytes lowest first, so the output is little-endian whatever the host's
  // byte order.
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
  std::string s = "RIFF";
  // The defaults give 4 * 1 * 2 = 8 data bytes, so 44 is written here.
  u32(s, 36 + dataSize);
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, 1);
  u16(s, static_cast<uint16_t>(channels));
  u32(s, static_cast<uint32_t>(rate));
  u32(s, static_cast<uint32_t>(rate * channels * 2));
  u16(s, static_cast<uint16_t>(channels * 2));
  u16(s, 16);
  s += "data";
  u32(s, dataSize);
  // `i` counts samples, not frames: with two channels the first is all 0 and the second all 16384.
  for (int i = 0; i < frames * channels; ++i) u16(s, static_cast<uint16_t>(i % 2 ? 16384 : 0));
  return s;
}

std::string Bundle(const std::string& indexJson, const std::vector<std::pair<std::string, std::string>>& files) {
  engine::ArchiveWriter w;
  if (!indexJson.empty()) w.Add("index.json", indexJson);
  for (const auto& [name, bytes] : files) w.Add(name, bytes);
  std::string out, error;
  // A failed Finish marks the test as failed but does not stop it.
  EXPECT_TRUE(w.Finish(out, &error)) << error;
  return out;
}

}  // namespace testing_support
