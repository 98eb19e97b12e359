#pragma once
// Bundle dependencies of stacked diamonds, `depth` high: top_0 -> l_0, r_0 -> top_1 -> …
// -> top_<depth>. The number of dependency paths doubles with each level, the number of
// bundles grows by three: the graph that tells a walk per bundle from a walk per path.
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The direct dependencies of every bundle; `order` gets the bundles in listing order.
inline std::map<std::string, std::vector<std::string>> DiamondGraph(int depth, std::vector<std::string>& order) {
  std::map<std::string, std::vector<std::string>> direct;
  auto top = [](int i) { return "top_" + std::to_string(i); };
  for (int i = 0; i < depth; ++i) {
    std::string l = "l_" + std::to_string(i), r = "r_" + std::to_string(i);
    direct[top(i)] = {l, r};
    direct[l] = {top(i + 1)};
    direct[r] = {top(i + 1)};
    for (const std::string& n : {top(i), l, r}) order.push_back(n);
  }
  direct[top(depth)] = {};
  order.push_back(top(depth));
  return direct;
}

}  // namespace testing_support
