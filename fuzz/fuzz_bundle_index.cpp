// A bundle archive over arbitrary bytes: either as the whole file (not a zip, truncated...)
// or as the index.json of an otherwise valid archive. Opening may fail with a reason; every
// asset it lists may fail to load; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/asset_bundle.h"
#include "engine/io/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto whole = engine::AssetBundle::LoadFromMemory(bytes, "fuzz.assetbundle", &error)) {
    whole->LoadAllAssets();
    whole->Unload(true);
  }
  engine::ArchiveWriter w;
  w.Add("index.json", bytes);
  w.Add("a.png", std::string("\x89PNG\r\n\x1a\n", 8));
  w.Add("a.txt", "text");
  std::string archive;
  if (!w.Finish(archive)) return 0;
  if (auto b = engine::AssetBundle::LoadFromMemory(archive, "fuzz.assetbundle", &error)) {
    for (const auto& e : b->entries()) {
      (void)b->LoadAsset(e.name, e.type, &error);
      (void)b->LoadAsset(e.name, "texture", &error);
    }
    b->Unload(true);
  }
  return 0;
}
