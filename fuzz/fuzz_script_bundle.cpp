// Script bundles as they arrive from the package or the server: scrambled with the
// repeating-key XOR, unscrambled, opened as a bundle and searched for modules by the lookup
// rule. Scrambling undoes itself; a bundle that is noise after unscrambling (another key)
// is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/content/asset_bundle.h"
#include "framework/encrypt_util.h"
#include "lua/searcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string key = "abcdefgh";  // the seeds are scrambled with it
  const std::string scrambled(reinterpret_cast<const char*>(data), size);
  std::string bytes = scrambled;
  Tessel::EncryptUtil::packXor(bytes, &key);
  std::string twice = bytes;
  Tessel::EncryptUtil::packXor(twice, &key);
  if (twice != scrambled) std::abort();
  std::string error;
  auto bundle = engine::AssetBundle::LoadFromMemory(bytes, "lua_logic.assetbundle", &error);
  if (!bundle) {
    if (error.empty()) std::abort();
    return 0;
  }
  lua::ScriptSearcher searcher;
  searcher.SetBundleMode(true);
  searcher.AddBundle("lua_logic", bundle);
  std::string code, chunk;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    const std::string module = name.size() > 4 ? "Logic/" + name.substr(0, name.size() - 4) : name;
    (void)searcher.Find(module, code, chunk, error);
  }
  (void)searcher.Find("Logic/Game", code, chunk, error);
  searcher.Clear();
  return 0;
}
