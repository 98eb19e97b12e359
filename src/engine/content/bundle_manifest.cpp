#include "engine/content/bundle_manifest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace engine {

using nlohmann::ordered_json;

AssetBundleManifest::AssetBundleManifest() : Asset(std::string(kAssetName)) {}

namespace {
bool StringArray(const ordered_json& j, std::vector<std::string>& out) {
  if (!j.is_array()) return false;
  out.clear();
  for (const auto& v : j) {
    if (!v.is_string()) return false;
    out.push_back(v.get<std::string>());
  }
  return true;
}
}  // namespace

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "bundle manifest: " + why;
    return nullptr;
  };
  auto j = ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  auto m = std::make_shared<AssetBundleManifest>();
  if (auto it = j.find("bundles"); it != j.end()) {
    if (!it->is_array()) return fail("'bundles' must be an array");
    for (const auto& b : *it) {
      if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) return fail("each bundle needs a 'name'");
      Entry e;
      e.name = b["name"].get<std::string>();
      if (b.contains("dependencies") && !StringArray(b["dependencies"], e.direct))
        return fail("'dependencies' of " + e.name + " must be an array of names");
      if (b.contains("allDependencies") && !StringArray(b["allDependencies"], e.all))
        return fail("'allDependencies' of " + e.name + " must be an array of names");
      if (m->index_.count(e.name)) return fail("bundle " + e.name + " is listed twice");
      m->index_[e.name] = m->entries_.size();
      m->entries_.push_back(std::move(e));
    }
  }
  if (auto it = j.find("variants"); it != j.end() && !StringArray(*it, m->variants_))
    return fail("'variants' must be an array of names");
  return m;
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Build(
    const std::vector<std::string>& order, const std::map<std::string, std::vector<std::string>>& direct,
    std::vector<std::string> variants, std::string* error) {
  auto m = std::make_shared<AssetBundleManifest>();
  std::string problem;
  std::function<void(const std::string&, std::vector<std::string>&, std::set<std::string>&, std::vector<std::string>&)>
      walk = [&](const std::string& name, std::vector<std::string>& all, std::set<std::string>& seen,
                 std::vector<std::string>& stack) {
        if (!problem.empty()) return;
        auto it = direct.find(name);
        if (it == direct.end()) return;
        for (const std::string& d : it->second) {
          if (!direct.count(d)) {
            problem = name + " depends on " + d + ", which is not a bundle";
            return;
          }
          for (const std::string& s : stack)
            if (s == d) {
              problem = "dependency cycle through " + d;
              return;
            }
          if (seen.insert(d).second) all.push_back(d);
        }
        for (const std::string& d : it->second) {
          stack.push_back(d);
          walk(d, all, seen, stack);
          stack.pop_back();
        }
      };
  for (const std::string& name : order) {
    Entry e;
    e.name = name;
    if (auto it = direct.find(name); it != direct.end()) e.direct = it->second;
    std::set<std::string> seen{name};
    std::vector<std::string> stack{name};
    walk(name, e.all, seen, stack);
    if (!problem.empty()) {
      if (error) *error = "bundle manifest: " + problem;
      return nullptr;
    }
    m->index_[e.name] = m->entries_.size();
    m->entries_.push_back(std::move(e));
  }
  m->variants_ = std::move(variants);
  return m;
}

std::string AssetBundleManifest::ToJson() const {
  ordered_json j;
  j["bundles"] = ordered_json::array();
  for (const Entry& e : entries_)
    j["bundles"].push_back({{"name", e.name}, {"dependencies", e.direct}, {"allDependencies", e.all}});
  j["variants"] = variants_;
  return j.dump(1);
}

const AssetBundleManifest::Entry* AssetBundleManifest::Find(std::string_view bundle) const {
  auto it = index_.find(bundle);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.name);
  return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  const Entry* e = Find(bundle);
  return e ? e->direct : std::vector<std::string>{};
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  const Entry* e = Find(bundle);
  return e ? e->all : std::vector<std::string>{};
}

}  // namespace engine
