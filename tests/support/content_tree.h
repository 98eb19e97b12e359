#pragma once
// A generated content tree for `cove pack`, as large as asked: scripts, bundles of pictures,
// templates, texts and sounds, loose pictures and built-in templates. Header-only, so the
// packer's benchmark builds the same tree as its tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "engine/io/image.h"
#include "wav_bytes.h"  // beside this file: the benchmarks reach it as tests/support/

namespace testing_support {

struct TreeShape {
  int bundles = 20;
  int assetsPerBundle = 100;  // 2,000 assets in all
  int pictureSide = 8;        // pixels; larger pictures cost more to check
  int scripts = 40;
};

// Writes `bytes` to `p`, making its folders.
inline void WriteTreeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A picture that differs with `seed`: a gradient with a little noise, so that it does not
// compress to nothing.
inline std::string TreePicture(int side, uint32_t seed) {
  engine::RgbaImage img;
  img.width = img.height = side;
  img.rgba.resize(static_cast<size_t>(side * side * 4));
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < img.rgba.size(); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    img.rgba[i] = static_cast<uint8_t>((i / 4 % static_cast<size_t>(side)) * 3 + (x & 15));
  }
  return engine::EncodePng(img);
}

// A 16-bit mono WAV of `frames` frames at 22,050 Hz.
inline std::string TreeSound(int frames, uint32_t seed) {
  std::string s = WavHeader(frames, 1, 22050);
  for (int i = 0; i < frames; ++i) AddSample(s, static_cast<int16_t>((i * 37 + seed) % 4000));
  return s;
}

// The template of a small panel: an image and a few labels.
inline std::string TreeTemplate(const std::string& name, const std::string& sprite, const std::string& text) {
  std::string children;
  for (int k = 0; k < 4; ++k)
    children += fmt::format(R"({}{{"name": "Label{}", "transform": {{"type": "RectTransform"}},
      "components": [{{"type": "Text", "text": "{} {}"}}]}})",
                            k ? ",\n    " : "", k, text, k);
  return fmt::format(R"({{"name": "{}", "layer": "UI",
  "transform": {{"type": "RectTransform", "sizeDelta": [96, 96]}},
  "components": [{{"type": "Image", "sprite": "{}"}}],
  "children": [{}]}})",
                     name, sprite, children);
}

// Each bundle holds, in this mix, pictures (40%), templates (40%), texts (15%) and sounds.
inline void WriteContentTree(const std::filesystem::path& root, const TreeShape& shape = {}) {
  WriteTreeFile(root / "pack.json", R"({"version": 1000, "gameVersion": "1000", "buildVersion": "tree-1"})");
  WriteTreeFile(root / "lua/Main.lua", "function Main() end\n");
  for (int i = 0; i < shape.scripts; ++i)
    WriteTreeFile(root / fmt::format("lua/Logic/M{}.lua", i),
                  fmt::format("M{0} = {{}}\nfunction M{0}.f() return {0} end\n", i));
  WriteTreeFile(root / "Resources/Canvas.json", R"({"name": "Canvas", "transform": {"type": "RectTransform"}})");
  WriteTreeFile(root / "vrn_res/loading.png", TreePicture(shape.pictureSide, 7));
  const int pictures = shape.assetsPerBundle * 4 / 10, templates = shape.assetsPerBundle * 4 / 10;
  const int texts = shape.assetsPerBundle * 15 / 100;
  const int sounds = shape.assetsPerBundle - pictures - templates - texts;
  for (int b = 0; b < shape.bundles; ++b) {
    const std::filesystem::path dir = root / fmt::format("bundles/b{:02}", b);
    std::string assets;
    auto add = [&assets](const std::string& name, const char* type, const std::string& file) {
      assets += fmt::format(R"({}{{"name": "{}", "type": "{}", "file": "{}"}})", assets.empty() ? "" : ",\n  ", name,
                            type, file);
    };
    for (int a = 0; a < pictures; ++a) {
      WriteTreeFile(dir / fmt::format("s{}.png", a),
                    TreePicture(shape.pictureSide, static_cast<uint32_t>(b * 1000 + a)));
      add(fmt::format("s{}", a), "sprite", fmt::format("s{}.png", a));
    }
    for (int a = 0; a < templates; ++a) {
      WriteTreeFile(dir / fmt::format("T{}.json", a),
                    TreeTemplate(fmt::format("T{}", a), fmt::format("s{}", a % pictures), "hello"));
      add(fmt::format("T{}", a), "template", fmt::format("T{}.json", a));
    }
    for (int a = 0; a < texts; ++a) {
      std::string text;
      for (int line = 0; line < 50; ++line) text += fmt::format("line {} of text {} in bundle {}\n", line, a, b);
      WriteTreeFile(dir / fmt::format("x{}.txt", a), text);
      add(fmt::format("x{}", a), "text", fmt::format("x{}.txt", a));
    }
    for (int a = 0; a < sounds; ++a) {
      WriteTreeFile(dir / fmt::format("w{}.wav", a), TreeSound(2205, static_cast<uint32_t>(a + b)));
      add(fmt::format("w{}", a), "audio", fmt::format("w{}.wav", a));
    }
    WriteTreeFile(dir / "bundle.json", "{\"assets\": [\n  " + assets + "]}\n");
  }
}

}  // namespace testing_support
