// A 2048 x 2048 PNG (16 MB of pixels) decoded into a texture, beside the decoder's raw call
// (stbi_load_from_memory and its free): the floor. The texture's decode adds the header
// check (it reads the first chunk) and one copy of the pixels into the texture, rows turned.
#include <benchmark/benchmark.h>
#include <stb_image.h>

#include <random>

#include "engine/content/texture2d.h"
#include "engine/io/image.h"

namespace {

const std::string& Png() {
  static const std::string png = [] {
    engine::RgbaImage img;
    img.width = img.height = 2048;
    img.rgba.resize(size_t{2048} * 2048 * 4);
    std::mt19937 rng(7);
    // Gradients with some noise: compresses like real art, not like noise or flat fill.
    for (int y = 0; y < 2048; ++y)
      for (int x = 0; x < 2048; ++x) {
        uint8_t* p = &img.rgba[(size_t{2048} * y + x) * 4];
        p[0] = static_cast<uint8_t>(x / 8);
        p[1] = static_cast<uint8_t>(y / 8);
        p[2] = static_cast<uint8_t>((x + y + static_cast<int>(rng() % 16)) & 0xFF);
        p[3] = 255;
      }
    return engine::EncodePng(img);
  }();
  return png;
}

void BM_RawDecoderCall(benchmark::State& state) {
  const std::string& png = Png();
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    stbi_uc* p = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &w,
                                       &h, &n, 4);
    benchmark::DoNotOptimize(p);
    stbi_image_free(p);
  }
}
BENCHMARK(BM_RawDecoderCall)->Unit(benchmark::kMillisecond);

void BM_TextureFromPng(benchmark::State& state) {
  const std::string& png = Png();
  for (auto _ : state) {
    auto tex = engine::Texture2D::FromImageBytes(png, "atlas", nullptr);
    benchmark::DoNotOptimize(tex->pixels().data());
  }
}
BENCHMARK(BM_TextureFromPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
