#include "support/media.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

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

std::string PictureClaiming(const std::string& format, int w, int h) {
  auto put = [](std::string& s, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * (bytes - 1 - i))) & 0xFF);
  };
  if (format == "png") {
    std::string png = Png(4, 4);
    // IHDR is the first chunk: length, "IHDR", width and height big-endian, bit depth,
    // colour type (0: grey, one byte a pixel, as the smallest bombs are), ..., its CRC.
    put(png, 16, static_cast<uint32_t>(w), 4);
    put(png, 20, static_cast<uint32_t>(h), 4);
    put(png, 25, 0, 1);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 12 + 17; ++i) {
      crc ^= static_cast<uint8_t>(png[i]);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(png, 29, ~crc, 4);
    return png;
  }
  std::string jpeg;
  std::vector<uint8_t> rgb(4 * 4 * 3, 90);
  auto sink = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  stbi_write_jpg_to_func(sink, &jpeg, 4, 4, 3, rgb.data(), 90);
  // The start-of-frame segment: FF C0, length, precision, height and width big-endian.
  const size_t sof = jpeg.find("\xFF\xC0");
  EXPECT_NE(sof, std::string::npos);
  put(jpeg, sof + 5, static_cast<uint32_t>(h), 2);
  put(jpeg, sof + 7, static_cast<uint32_t>(w), 2);
  return jpeg;
}

std::string Wav(int frames, int channels, int rate) {
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
  std::string s = "RIFF";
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
  for (int i = 0; i < frames * channels; ++i) u16(s, static_cast<uint16_t>(i % 2 ? 16384 : 0));
  return s;
}

std::string Bundle(const std::string& indexJson, const std::vector<std::pair<std::string, std::string>>& files) {
  engine::ArchiveWriter w;
  if (!indexJson.empty()) w.Add("index.json", indexJson);
  for (const auto& [name, bytes] : files) w.Add(name, bytes);
  std::string out, error;
  EXPECT_TRUE(w.Finish(out, &error)) << error;
  return out;
}

}  // namespace testing_support
