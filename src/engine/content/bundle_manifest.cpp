/*
 * Holds the list of bundles with their direct and full dependencies, read from JSON by Parse or
 * worked out from direct dependencies by Build. Both fill entries_ in listed order and index_,
 * which maps a name to its position there; the queries go through that pair. They treat cycles
 * differently: Parse accepts them and has FindCycles record them, while Build refuses them with an
 * error. ToJson writes the keys that Parse reads, so a built manifest can be saved and loaded
 * again.
 */
#include "engine/content/bundle_manifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>

namespace engine {

using nlohmann::ordered_json;

AssetBundleManifest::AssetBundleManifest() : Asset(std::string(kAssetName)) {}

namespace {
// Replaces the contents of `out`. On a non-string element it stops with false and leaves the
// strings read so far, which does not matter to Parse, as it then discards the manifest.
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

// Missing keys are allowed: without "bundles" the manifest is empty, and a bundle without
// dependency lists has none. Dependencies are taken as written and need not name a listed bundle.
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
      // index_ holds one position per name, so a second entry would hide the first from lookups.
      if (m->index_.count(e.name)) return fail("bundle " + e.name + " is listed twice");
      // The size before the push is the position the entry is about to take. The name is used
      // before the move empties it.
      m->index_[e.name] = m->entries_.size();
      m->entries_.push_back(std::move(e));
    }
  }
  if (auto it = j.find("variants"); it != j.end() && !StringArray(*it, m->variants_))
    return fail("'variants' must be an array of names");
  // Has to wait until the list is complete, because a bundle may depend on one listed after it.
  m->FindCycles();
  return m;
}

// Strongly connected components (Tarjan's), without recursion: a manifest comes from the
// content server and may be as long or as deep as it likes. A component of more than one
// bundle, or a bundle listing itself, is a cycle.
void AssetBundleManifest::FindCycles() {
  const size_t n = entries_.size();
  std::vector<std::vector<size_t>> edges(n);
  std::vector<bool> selfLoop(n, false);
  // Turns names into positions. Both lists count as edges, so a cycle shows even if just one of
  // them reveals it; names that are not listed are skipped.
  for (size_t i = 0; i < n; ++i) {
    for (const auto* list : {&entries_[i].direct, &entries_[i].all})
      for (const std::string& d : *list)
        if (auto it = index_.find(d); it != index_.end()) {
          if (it->second == i) selfLoop[i] = true;
          edges[i].push_back(it->second);
        }
  }
  constexpr size_t kUnseen = SIZE_MAX;
  // order is the visiting number of a bundle; low is the smallest such number it is known to reach
  // among bundles still on the stack. With A and B depending on each other, A gets 0 and B gets 1;
  // B sees A on the stack, so its low becomes 0, and both end up in one component.
  std::vector<size_t> order(n, kUnseen), low(n, 0);
  std::vector<bool> onStack(n, false);
  std::vector<size_t> stack;
  std::vector<std::pair<size_t, size_t>> work;  // node, next edge to follow
  size_t counter = 0;
  for (size_t root = 0; root < n; ++root) {
    if (order[root] != kUnseen) continue;
    work.emplace_back(root, 0);
    while (!work.empty()) {
      // These names refer into the last element of work. The emplace_back below may move that
      // storage, so nothing may use them after it; the continue fetches them anew.
      auto& [v, next] = work.back();
      if (next == 0 && order[v] == kUnseen) {
        order[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = true;
      }
      if (next < edges[v].size()) {
        size_t w = edges[v][next++];
        if (order[w] == kUnseen) {
          work.emplace_back(w, 0);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      // Copied because pop_back ends the life of the element that v refers to.
      const size_t done = v;
      work.pop_back();
      // Does what a recursive version does on return: the parent reaches whatever its child
      // reaches.
      if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
      // When low is smaller than order, the bundle belongs to a component that began earlier; it
      // stays on the stack until that one's first bundle is done.
      if (low[done] != order[done]) continue;
      std::vector<size_t> component;
      size_t w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        component.push_back(w);
      } while (w != done);
      if (component.size() == 1 && !selfLoop[done]) continue;
      // Positions come off the stack in reverse visiting order; sorting them lists the names in
      // manifest order.
      std::sort(component.begin(), component.end());
      std::string text;
      for (size_t c : component) {
        onCycle_.insert(entries_[c].name);
        if (!text.empty()) text += ", ";
        text += entries_[c].name;
      }
      cycles_.push_back(std::move(text));
    }
  }
}

// Lists the bundles named in `order`, each with its full dependencies. Every dependency met on the
// way must be a key of `direct`; a name in `order` without an entry there simply has none.
std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Build(
    const std::vector<std::string>& order, const std::map<std::string, std::vector<std::string>>& direct,
    std::vector<std::string> variants, std::string* error) {
  auto m = std::make_shared<AssetBundleManifest>();
  std::string problem;
  // Walking a bundle a second time adds nothing (its whole closure is in `seen` already), so
  // each bundle is walked once per listed bundle: linear in the graph, also on diamonds.
  std::function<void(const std::string&, std::vector<std::string>&, std::set<std::string>&, std::set<std::string>&,
                     std::set<std::string>&)>
      walk = [&](const std::string& name, std::vector<std::string>& all, std::set<std::string>& seen,
                 std::set<std::string>& walked, std::set<std::string>& onPath) {
        if (!problem.empty() || !walked.insert(name).second) return;
        auto it = direct.find(name);
        if (it == direct.end()) return;
        // Direct dependencies are added before any of them is followed. If A needs B and C, and B
        // needs D, the full list of A is B, C, D.
        for (const std::string& d : it->second) {
          if (!direct.count(d)) {
            problem = name + " depends on " + d + ", which is not a bundle";
            return;
          }
          // onPath holds the bundles from the start down to this one, so meeting one again closes
          // a cycle. A bundle reached by two separate branches is not on the path and passes.
          if (onPath.count(d)) {
            problem = "dependency cycle through " + d;
            return;
          }
          if (seen.insert(d).second) all.push_back(d);
        }
        for (const std::string& d : it->second) {
          onPath.insert(d);
          walk(d, all, seen, walked, onPath);
          onPath.erase(d);
        }
      };
  for (const std::string& name : order) {
    Entry e;
    e.name = name;
    if (auto it = direct.find(name); it != direct.end()) e.direct = it->second;
    // The bundle itself starts as seen and on the path: it stays out of its own list, and
    // depending on itself is reported as a cycle.
    std::set<std::string> seen{name}, walked, onPath{name};
    walk(name, e.all, seen, walked, onPath);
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

// Recorded cycles are not written, since Parse finds them again from the dependency lists.
std::string AssetBundleManifest::ToJson() const {
  ordered_json j;
  j["bundles"] = ordered_json::array();
  for (const Entry& e : entries_)
    j["bundles"].push_back({{"name", e.name}, {"dependencies", e.direct}, {"allDependencies", e.all}});
  j["variants"] = variants_;
  return j.dump(1);
}

// The pointer leads into entries_ and is valid as long as the manifest lives and its list does not
// grow.
const AssetBundleManifest::Entry* AssetBundleManifest::Find(std::string_view bundle) const {
  auto it = index_.find(bundle);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.name);
  return out;
}

// An unknown bundle gives an empty list, the same answer as a bundle without dependencies;
// GetAllDependencies does likewise.
std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  const Entry* e = Find(bundle);
  return e ? e->direct : std::vector<std::string>{};
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  const Entry* e = Find(bundle);
  return e ? e->all : std::vector<std::string>{};
}

}  // namespace engine
