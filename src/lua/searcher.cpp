/*
 * Turns a module name into a script's source text, taken from registered asset bundles or from
 * folders on disk. LocateScript checks and maps the name first and Find uses its result for both
 * sources, so a refused name reaches neither. Resolver wraps Find as the callback through which a
 * lua::State loads modules.
 */
#include "lua/searcher.h"

#include <filesystem>

#include "engine/content/asset_bundle.h"
#include "engine/core/ascii.h"
#include "engine/core/asset.h"
#include "engine/io/files.h"

namespace lua {

bool LocateScript(std::string_view module, ScriptLocation& out, std::string& error) {
  std::string name(module);
  // The suffix goes before dots become slashes, or "Network.lua" would turn into script "lua" in
  // folder "Network".
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0) name.resize(name.size() - 4);
  // A name with a slash keeps its dots: "a/b.c" is the asset "b.c.lua" in "lua_a".
  if (name.find('/') == std::string::npos)
    for (char& c : name)
      if (c == '.') c = '/';
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t slash = name.find('/', start);
    parts.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // An empty name yields one empty part, so it is refused here too, as are leading, trailing and
  // doubled slashes.
  for (const std::string& p : parts) {
    if (p.empty() || p == "." || p == ".." || p.find('\\') != std::string::npos || p.find(':') != std::string::npos ||
        p.find('\0') != std::string::npos) {
      error = "refused module name '" + std::string(module) + "': it would leave the script root";
      return false;
    }
  }
  out.bundle = "lua";
  out.relPath.clear();
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    out.bundle += "_" + engine::AsciiLower(parts[i]);
    out.relPath += parts[i] + "/";
  }
  out.asset = parts.back() + ".lua";
  out.relPath += out.asset;
  return true;
}

ScriptSearcher::ScriptSearcher() = default;
ScriptSearcher::~ScriptSearcher() { Clear(); }

void ScriptSearcher::AddBundle(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle) {
  auto& slot = bundles_[name];
  // Adding the same bundle again must not unload it, since it stays registered.
  if (slot && slot != bundle) slot->Unload(true);
  slot = std::move(bundle);
}

void ScriptSearcher::AddFolder(std::string folder) { folders_.push_back(std::move(folder)); }

void ScriptSearcher::Clear() {
  for (auto& [name, b] : bundles_)
    if (b) b->Unload(true);
  bundles_.clear();
  folders_.clear();
}

bool ScriptSearcher::Find(const std::string& module, std::string& code, std::string& chunkName,
                          std::string& error) const {
  ScriptLocation loc;
  if (!LocateScript(module, loc, error)) return false;
  if (bundleMode_) {
    auto it = bundles_.find(loc.bundle);
    if (it == bundles_.end() || !it->second) {
      error = "no script bundle '" + loc.bundle + "' for module '" + module + "'";
      return false;
    }
    std::string why;
    auto text = it->second->LoadAsset<engine::TextAsset>(loc.asset, &why);
    if (!text) {
      error = "no script '" + loc.asset + "' in bundle '" + loc.bundle + "'";
      return false;
    }
    code = text->text();
    // The same relative path names the chunk in both modes, so script errors read alike.
    chunkName = loc.relPath;
    return true;
  }
  for (const std::string& folder : folders_) {
    std::filesystem::path p = std::filesystem::path(folder) / loc.relPath;
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    // A file that exists but fails to read ends the search; later folders are not tried.
    if (!engine::ReadFile(p.string(), code, &error)) return false;
    chunkName = loc.relPath;
    return true;
  }
  error = "no script '" + loc.relPath + "' in the script folders";
  return false;
}

ModuleResolver ScriptSearcher::Resolver() const {
  // Mode, bundles and folders are read at each call, so later changes take effect.
  return [this](const std::string& module, std::string& code, std::string& chunk, std::string& error) {
    return Find(module, code, chunk, error);
  };
}

}  // namespace lua
