/*
 * Builds PNG and JPEG pictures, 16-bit WAV sounds and zip bundles as byte strings, plus plain
 * textures. The sound makers share the header and sample helpers, which append to one string, so
 * the header has to come first. A reader goes the other way, turning a WAV file on disk into
 * floats whose peak can then be measured.
 */
#include "support/media.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <algorithm>

#include <cmath>
#include <numbers>

#include "engine/content/texture2d.h"
#include "engine/io/archive.h"
#include "engine/io/image.h"
#include "support/wav_bytes.h"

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
  // Writes the low `bytes` bytes of `v`, highest first: 0x0102 in two bytes becomes 01 02.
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
    // The checksum covers the chunk's type and its 13 data bytes, 17 in all from offset 12. It is
    // computed after the patches above, or a decoder that checks it would refuse the header.
    put(png, 29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)), 4);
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
  // Marker and length take two bytes each and the precision one, so the height sits at 5 and the
  // width at 7.
  put(jpeg, sof + 5, static_cast<uint32_t>(h), 2);
  put(jpeg, sof + 7, static_cast<uint32_t>(w), 2);
  return jpeg;
}

std::string Wav(int frames, int channels, int rate) {
  std::string s = WavHeader(frames, channels, rate);
  // `i` counts samples, not frames: with two channels the left one stays at 0 and the right one at
  // 16384.
  for (int i = 0; i < frames * channels; ++i) AddSample(s, static_cast<int16_t>(i % 2 ? 16384 : 0));
  return s;
}

std::string SineWav(double seconds, int rate, int channels, double hz, double amplitude) {
  const int frames = static_cast<int>(std::lround(seconds * rate));
  std::string s = WavHeader(frames, channels, rate);
  s.reserve(s.size() + static_cast<size_t>(frames * channels * 2));
  for (int i = 0; i < frames; ++i) {
    const double x = amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
    // An `amplitude` up to 1 keeps the sample within 16 bits.
    for (int c = 0; c < channels; ++c) AddSample(s, static_cast<int16_t>(std::lround(x * 32767)));
  }
  return s;
}

std::vector<float> ReadWavLeft(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  std::vector<float> left;
  // Samples are interleaved, so a step of one frame stays on the first channel.
  for (size_t i = 0; i < all.size(); i += static_cast<size_t>(info.channels)) left.push_back(all[i]);
  return left;
}

float Peak(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  // `to` is cut to the length; an empty range gives 0.
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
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
