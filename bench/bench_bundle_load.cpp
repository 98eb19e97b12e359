// Synchronous load of a bundle with a three-level dependency chain (ui_a -> ui_b -> tex_c) of
// real asset files (pictures, a sound, texts), through the bundle loader, side by side with
// reading the same bytes as plain files in the same run.
//   cold: no bundle open; each load opens the three files, takes one asset of each bundle
//         and closes them all again (one unload).
//   warm: the bundles are open; the load counts them and takes the (shared) assets.
//   plain: the asset files read from disk, as bytes; plain+decode also decodes them as the
//         bundle's loaders do.
// The cold load of typed assets is measured against plain+decode (goal: within 1.0x), a
// ratio from one run.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>

#include "assets/kv_assetbundle_load.h"
#include "bench/anchor_ratios.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/bundle_manifest.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/archive.h"
#include "engine/io/files.h"
#include "engine/io/image.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct File {
  std::string name, type, bytes;
};

std::string Picture(int w, int h, uint32_t seed) {
  engine::RgbaImage img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<size_t>(w * h * 4));
  std::mt19937 rng(seed);
  // Smooth gradients with some noise: compresses like real art, not like noise or flat fill.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &img.rgba[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = static_cast<uint8_t>((x + y + static_cast<int>(rng() % 16)) & 0xFF);
      p[3] = 255;
    }
  return engine::EncodePng(img);
}

std::string Wav(int frames) {
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  std::string s = "RIFF";
  u32(s, 36 + static_cast<uint32_t>(frames * 2));
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, 1);
  u16(s, 1);
  u32(s, 22050);
  u32(s, 44100);
  u16(s, 2);
  u16(s, 16);
  s += "data";
  u32(s, static_cast<uint32_t>(frames * 2));
  for (int i = 0; i < frames; ++i) u16(s, static_cast<uint16_t>((i * 37) & 0x3FFF));
  return s;
}

struct Fixture {
  fs::path dir = fs::temp_directory_path() / "cove-bench-bundles";
  std::map<std::string, std::vector<File>> bundles;
  std::unique_ptr<engine::Engine> engine;
  KvAssetbundleLoad* loader = nullptr;

  Fixture() {
    fs::remove_all(dir);
    fs::create_directories(dir / "plain");
    bundles["ui_a.assetbundle"] = {{"PanelA", "text", std::string(6000, 'a')},
                                   {"icon_a", "sprite", Picture(128, 128, 1)}};
    bundles["ui_b.assetbundle"] = {{"click", "audio", Wav(11025)}, {"icon_b", "sprite", Picture(256, 128, 2)}};
    bundles["tex_c.assetbundle"] = {{"atlas", "sprite", Picture(512, 512, 3)},
                                    {"notes", "text", std::string(20000, 'c')}};
    std::map<std::string, std::vector<std::string>> deps{{"ui_a.assetbundle", {"ui_b.assetbundle"}},
                                                         {"ui_b.assetbundle", {"tex_c.assetbundle"}},
                                                         {"tex_c.assetbundle", {}}};
    for (auto& [name, files] : bundles) {
      engine::ArchiveWriter w;
      json index = {{"assets", json::array()}};
      for (auto& f : files) {
        std::string path = f.name + (f.type == "sprite" ? ".png" : f.type == "audio" ? ".wav" : ".txt");
        index["assets"].push_back({{"name", f.name}, {"type", f.type}, {"path", path}});
        if (f.type == "text")
          w.Add(path, f.bytes);
        else
          w.AddStored(path, f.bytes);  // as the packer stores pictures and sounds
        engine::WriteFileAtomic((dir / "plain" / path).string(), f.bytes);
      }
      w.Add("index.json", index.dump());
      w.WriteFile((dir / name).string());
    }
    auto m = engine::AssetBundleManifest::Build({"ui_a.assetbundle", "ui_b.assetbundle", "tex_c.assetbundle"}, deps, {},
                                                nullptr);
    engine::ArchiveWriter w;
    w.Add("index.json", R"({"assets":[{"name":"AssetBundleManifest","type":"manifest","path":"m.json"}]})");
    w.Add("m.json", m->ToJson());
    w.WriteFile((dir / "StreamingAssets").string());

    engine::SetTimeZoneForArchives();
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine = std::make_unique<engine::Engine>();
    engine->platform().dataDirectory = (dir / "data").string();
    engine->platform().packageContentPath = dir.string();
    loader = engine->scene().Create("GameManager")->AddComponent<KvAssetbundleLoad>();
    loader->StartRoutine(loader->Initialize({}));
  }
  ~Fixture() {
    engine.reset();
    fs::remove_all(dir);
  }

  // One load of the chain. With `assets`, one typed asset of each bundle is taken (decoded,
  // or shared when taken before); without, every entry's bytes are read out of the archives.
  size_t LoadChain(bool assets) {
    size_t got = 0;
    loader->SyncLoadAb("ui_a", [&](std::shared_ptr<engine::AssetBundle> a) {
      if (assets) {
        got += a->LoadAsset<engine::Sprite>("icon_a") ? 1 : 0;
        got += loader->m_bundles["ui_b.assetbundle"]->Load<engine::AudioClip>("click") ? 1 : 0;
        got += loader->m_bundles["tex_c.assetbundle"]->Load<engine::Sprite>("atlas") ? 1 : 0;
        return;
      }
      std::string bytes;
      for (const char* name : {"ui_a.assetbundle", "ui_b.assetbundle", "tex_c.assetbundle"}) {
        auto& b = loader->m_bundles[name]->m_bundle;
        for (const auto& e : b->entries())
          if (b->ReadEntry(e.path, bytes)) got += bytes.size();
      }
    });
    return got;
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

int64_t ChainBytes() {
  int64_t n = 0;
  for (auto& [name, files] : F().bundles)
    for (auto& f : files) n += static_cast<int64_t>(f.bytes.size());
  return n;
}

// arg 0: every entry's bytes (compare with BM_PlainFilesRead); arg 1: typed assets
// (compare with BM_PlainFilesReadAndDecode).
void BM_BundleChainSyncCold(benchmark::State& state) {
  Fixture& f = F();
  const bool assets = state.range(0) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.LoadChain(assets));
    f.loader->UnloadAsset("ui_a", true);  // closes all three
  }
  state.SetBytesProcessed(state.iterations() * ChainBytes());
}
BENCHMARK(BM_BundleChainSyncCold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BundleChainSyncWarm(benchmark::State& state) {
  Fixture& f = F();
  const bool assets = state.range(0) != 0;
  f.LoadChain(assets);  // keeps them open
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.LoadChain(assets));
    f.loader->UnloadAsset("ui_a", false);  // back to one count each
  }
  f.loader->UnloadAsset("ui_a", true);
  state.SetBytesProcessed(state.iterations() * ChainBytes());
}
BENCHMARK(BM_BundleChainSyncWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

std::string ReadPlain(const fs::path& p) {
  std::string bytes;
  engine::ReadFile(p.string(), bytes);
  return bytes;
}

// The three taken assets' files plus the rest of each bundle's files, as plain bytes.
void BM_PlainFilesRead(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(f.dir / "plain")) n += ReadPlain(e.path()).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * ChainBytes());
}
BENCHMARK(BM_PlainFilesRead)->Unit(benchmark::kMicrosecond);

// Plain reads of the three taken assets, decoded as the bundle loaders decode them.
void BM_PlainFilesReadAndDecode(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    auto a = engine::Texture2D::FromImageBytes(ReadPlain(f.dir / "plain/icon_a.png"), "icon_a", nullptr);
    auto c = engine::AudioClip::FromFileBytes(ReadPlain(f.dir / "plain/click.wav"), "click", nullptr);
    auto t = engine::Texture2D::FromImageBytes(ReadPlain(f.dir / "plain/atlas.png"), "atlas", nullptr);
    benchmark::DoNotOptimize(a.get());
    benchmark::DoNotOptimize(c.get());
    benchmark::DoNotOptimize(t.get());
  }
  state.SetBytesProcessed(state.iterations() * ChainBytes());
}
BENCHMARK(BM_PlainFilesReadAndDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv,
                                      {{"BM_BundleChainSyncCold/1", "BM_PlainFilesReadAndDecode", "<= 1.0x"}});
}
