// The reflection JSON tool against plain nlohmann dump and parse of the same ~1 MB document
// (nested objects with lists of numbers, strings and objects). Goal: within 3x of plain.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "datatools/kv_json_tool.h"

namespace {

// Compares a reflection-based JSON tool with plain nlohmann on one shared document. The
// registrations tie struct members to JSON names, MakeNode builds trees of those structs, and
// Document collects trees until their text is long enough, then parses that text into a node. Each
// benchmark takes the object graph, the text or the node from this one Document, so they all work
// on the same content and base their byte rates on the same length.
struct BenchLeaf {
  int32_t id = 0;
  float weight = 0;
  std::string name;
  bool on = false;
};

struct BenchNode {
  std::string title;
  int32_t depth = 0;
  double score = 0;
  std::vector<int32_t> counts;
  std::vector<std::string> tags;
  std::vector<std::shared_ptr<BenchLeaf>> leaves;
  std::vector<std::shared_ptr<BenchNode>> children;
};

// Registration runs during static initialisation, before main. The pointer itself is not used
// again, hence the attribute.
[[maybe_unused]] const KvType* const kLeaf = KvDescribe<BenchLeaf>("XDefine.BenchLeaf")
                                                 .Field("id", &BenchLeaf::id)
                                                 .Field("weight", &BenchLeaf::weight)
                                                 .Field("name", &BenchLeaf::name)
                                                 .Field("on", &BenchLeaf::on)
                                                 .Register();
[[maybe_unused]] const KvType* const kNode = KvDescribe<BenchNode>("XDefine.BenchNode")
                                                 .Field("title", &BenchNode::title)
                                                 .Field("depth", &BenchNode::depth)
                                                 .Field("score", &BenchNode::score)
                                                 .Field("counts", &BenchNode::counts)
                                                 .Field("tags", &BenchNode::tags)
                                                 .Field("leaves", &BenchNode::leaves)
                                                 .Field("children", &BenchNode::children)
                                                 .Register();

// Builds a subtree down to depth 4. Starting at depth 1 this makes 1 + 5 + 25 + 125 = 156 nodes
// with 4 leaves each. The serial is passed by reference, so numbering continues across subtrees.
std::shared_ptr<BenchNode> MakeNode(int depth, int& serial) {
  auto n = std::make_shared<BenchNode>();
  // The increment happens here, so the first node is titled "node 0" while its other values use
  // serial 1: counts start at 31 and tags at "tag1".
  n->title = "node " + std::to_string(serial++);
  n->depth = depth;
  n->score = serial * 0.37;
  for (int i = 0; i < 8; ++i) n->counts.push_back(serial * 31 + i);
  for (int i = 0; i < 3; ++i) n->tags.push_back("tag" + std::to_string((serial + i) % 17));
  for (int i = 0; i < 4; ++i) {
    auto leaf = std::make_shared<BenchLeaf>();
    leaf->id = serial * 10 + i;
    // Multiples of 0.25 are exact in binary, so the weights have short decimal forms.
    leaf->weight = 0.25f * static_cast<float>(i + serial % 7);
    // The embedded quotes make the writers escape and the parsers unescape.
    leaf->name = "leaf \"" + std::to_string(i) + "\"";
    leaf->on = (i % 2) == 0;
    n->leaves.push_back(leaf);
  }
  if (depth < 4) {
    for (int i = 0; i < 5; ++i) n->children.push_back(MakeNode(depth + 1, serial));
  }
  return n;
}

// One document for every benchmark: a root with enough subtrees for about 1 MB of text.
struct Document {
  std::shared_ptr<BenchNode> root = std::make_shared<BenchNode>();
  std::string text;
  nlohmann::ordered_json node;
  Document() {
    int serial = 0;
    root->title = "root";
    // Text starts empty, so at least one subtree is added. Each pass serialises the whole root
    // again, a cost paid only during setup.
    while (text.size() < 1000000) {
      root->children.push_back(MakeNode(1, serial));
      text = KvJsonTool::ToJson(root);
    }
    // The ordered variant keeps keys in the order they have in the text, so dumping the node
    // follows that order too.
    node = nlohmann::ordered_json::parse(text);
  }
};

const Document& Doc() {
  // Built on the first call, which comes from a benchmark before its timed loop and after both
  // types are registered.
  static Document d;
  return d;
}

void BM_KvJsonTool_ToJson(benchmark::State& state) {
  const Document& d = Doc();
  for (auto _ : state) {
    std::string text = KvJsonTool::ToJson(d.root);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_KvJsonTool_ToJson)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_Dump(benchmark::State& state) {
  const Document& d = Doc();
  for (auto _ : state) {
    std::string text = d.node.dump();
    benchmark::DoNotOptimize(text.data());
  }
  // Uses the length of the shared text rather than of the dumped string, so the rates compare
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_Nlohmann_Dump)->Unit(benchmark::kMillisecond);

void BM_KvJsonTool_JsonStrToObject(benchmark::State& state) {
  const Document& d = Doc();
  for (auto _ : state) {
    // The result is destroyed within the iteration, so freeing the object graph is timed as well.
    KvValue v = KvJsonTool::JsonStrToObject(d.text);
    benchmark::DoNotOptimize(v.AsObject());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_KvJsonTool_JsonStrToObject)->Unit(benchmark::kMillisecond);

// The conversion step alone, from an already parsed node.
void BM_KvJsonTool_AllJsonToObject(benchmark::State& state) {
  const Document& d = Doc();
  for (auto _ : state) {
    KvValue v = KvJsonTool::AllJsonToObject(d.node);
    benchmark::DoNotOptimize(v.AsObject());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_KvJsonTool_AllJsonToObject)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_Parse(benchmark::State& state) {
  const Document& d = Doc();
  for (auto _ : state) {
    // Parses into the same ordered type as Document does, and the node's destruction also counts.
    auto node = nlohmann::ordered_json::parse(d.text);
    benchmark::DoNotOptimize(node.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_Nlohmann_Parse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
