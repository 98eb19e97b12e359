// The pack cache's index (OUT/.pack-cache/index.json) over arbitrary bytes: an index that
// cannot be read is an empty cache, never a crash, and no recorded path leaves OUT.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/files.h"
#include "pack/pack_cache.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path out = fs::temp_directory_path() / ("cove-fuzz-pack-cache-" + std::to_string(::getpid()));
  static const struct RemoveAtExit {
    ~RemoveAtExit() {
      std::error_code ec;
      fs::remove_all(out, ec);
    }
  } removeAtExit;
  const fs::path dir = out / ".pack-cache";
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!engine::WriteFileAtomic((dir / "index.json").string(), text)) return 0;
  // Read under the settings the index names, so that the rest of it is read too.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  std::string settings = "none";
  if (j.is_object() && j.contains("settings") && j["settings"].is_string()) settings = j["settings"];
  pack::PackCache cache(dir, settings);
  if (j.is_object() && j.contains("outputs") && j["outputs"].is_array())
    for (const auto& o : j["outputs"])
      if (o.is_object() && o.contains("key") && o["key"].is_string())
        if (const pack::OutputRecord* r = cache.FindOutput(out, o["key"].get<std::string>()))
          if (!engine::CheckRelativePath(r->path).empty()) std::abort();
  pack::InputFile in;
  std::string why;
  cache.Read(dir / "index.json", false, true, in, why);
  cache.Save(true, why);
  return 0;
}
