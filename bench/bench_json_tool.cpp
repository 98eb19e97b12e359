// The reflection JSON tool on a ~1 MB document (nested objects with lists of numbers, strings
// and objects) beside its anchors in the same run: writing against a plain nlohmann dump, and
// reading text into objects against RapidJSON parsing it and filling the same structs by hand
// (goal: within 1.5x). The RapidJSON side is built when rapidjson-dev is installed.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#if COVE_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#endif

#include <memory>
#include <string>
#include <vector>

#include "bench/anchor_ratios.h"
#include "datatools/kv_json_tool.h"

namespace {

// The member defaults double as the result for bad input on the RapidJSON side: LeafFrom leaves a
// field as it is when its member is missing or of another type.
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

// Registration happens as a side effect of initializing this namespace-scope constant, so it is
// done before main starts and before any benchmark asks for the document. The field names given
// here must stay equal to the strings LeafFrom and NodeFrom look up, or the hand-written side
// would silently skip those members and do less work.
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

// Builds a subtree recursively, with serial shared by reference so that each node gets its own
// number and every run produces the same data. Called with depth 1 it yields 1 + 5 + 25 + 125 =
// 156 nodes and, at four each, 624 leaves.
std::shared_ptr<BenchNode> MakeNode(int depth, int& serial) {
  auto n = std::make_shared<BenchNode>();
  n->title = "node " + std::to_string(serial++);
  n->depth = depth;
  // The title line has already advanced serial, so "node 0" gets score 0.37 and counts running
  // from 31 to 38.
  n->score = serial * 0.37;
  for (int i = 0; i < 8; ++i) n->counts.push_back(serial * 31 + i);
  for (int i = 0; i < 3; ++i) n->tags.push_back("tag" + std::to_string((serial + i) % 17));
  for (int i = 0; i < 4; ++i) {
    auto leaf = std::make_shared<BenchLeaf>();
    leaf->id = serial * 10 + i;
    // Multiples of 0.25 are exact in a float; with serial 1 the four leaves weigh 0.25, 0.5, 0.75
    // and 1.0.
    leaf->weight = 0.25f * static_cast<float>(i + serial % 7);
    // The embedded quotes make writers escape and parsers unescape, so string handling is not
    // measured on plain text alone.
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
    // The whole tree is written again after each added subtree, so text always matches root when
    // the loop ends. It stops at the first size of at least 1,000,000 bytes, overshooting by less
    // than one subtree's text.
    while (text.size() < 1000000) {
      root->children.push_back(MakeNode(1, serial));
      text = KvJsonTool::ToJson(root);
    }
    // ordered_json keeps members in the order of the text, where plain json would sort them by
    // key.
    node = nlohmann::ordered_json::parse(text);
  }
};

// Built on the first call and then shared read-only. Each benchmark calls this ahead of its timed
// loop, so the construction cost stays out of the figures.
const Document& Doc() {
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
  // The rate is based on the tool's text and not on the length of the dump, so both writers are
  // divided by the same byte count.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_Nlohmann_Dump)->Unit(benchmark::kMillisecond);

void BM_KvJsonTool_JsonStrToObject(benchmark::State& state) {
  const Document& d = Doc();
  for (auto _ : state) {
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
    // The node was parsed once in Document's constructor, so no parsing is timed here.
    KvValue v = KvJsonTool::AllJsonToObject(d.node);
    benchmark::DoNotOptimize(v.AsObject());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_KvJsonTool_AllJsonToObject)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_Parse(benchmark::State& state) {
  const Document& d = Doc();
  for (auto _ : state) {
    auto node = nlohmann::ordered_json::parse(d.text);
    benchmark::DoNotOptimize(node.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_Nlohmann_Parse)->Unit(benchmark::kMillisecond);

#if COVE_HAVE_RAPIDJSON
// What a program written against RapidJSON does to get the same structs: parse, then take
// each member by name, checking its type as careful code does.
using RjValue = rapidjson::Value;

// Finds a member by a linear scan and returns null when it is absent, which callers test together
// with the type. The object must really be a JSON object, and the pointer is valid only while the
// document lives.
const RjValue* Field(const RjValue& object, const char* name) {
  auto it = object.FindMember(name);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

std::shared_ptr<BenchLeaf> LeafFrom(const RjValue& v) {
  auto leaf = std::make_shared<BenchLeaf>();
  if (auto* m = Field(v, "id"); m && m->IsInt()) leaf->id = m->GetInt();
  // IsNumber also accepts integers, which IsDouble would reject, so a weight written as 1 is still
  // read.
  if (auto* m = Field(v, "weight"); m && m->IsNumber()) leaf->weight = static_cast<float>(m->GetDouble());
  if (auto* m = Field(v, "name"); m && m->IsString()) leaf->name.assign(m->GetString(), m->GetStringLength());
  if (auto* m = Field(v, "on"); m && m->IsBool()) leaf->on = m->GetBool();
  return leaf;
}

// Recurses through children and copies everything out, so the result does not depend on the
// RapidJSON document. Array elements of the wrong type are dropped, which can leave a vector
// shorter than its array.
std::shared_ptr<BenchNode> NodeFrom(const RjValue& v) {
  auto n = std::make_shared<BenchNode>();
  if (auto* m = Field(v, "title"); m && m->IsString()) n->title.assign(m->GetString(), m->GetStringLength());
  if (auto* m = Field(v, "depth"); m && m->IsInt()) n->depth = m->GetInt();
  if (auto* m = Field(v, "score"); m && m->IsNumber()) n->score = m->GetDouble();
  if (auto* m = Field(v, "counts"); m && m->IsArray())
    for (const RjValue& e : m->GetArray())
      if (e.IsInt()) n->counts.push_back(e.GetInt());
  if (auto* m = Field(v, "tags"); m && m->IsArray())
    for (const RjValue& e : m->GetArray())
      if (e.IsString()) n->tags.emplace_back(e.GetString(), e.GetStringLength());
  if (auto* m = Field(v, "leaves"); m && m->IsArray())
    for (const RjValue& e : m->GetArray())
      if (e.IsObject()) n->leaves.push_back(LeafFrom(e));
  if (auto* m = Field(v, "children"); m && m->IsArray())
    for (const RjValue& e : m->GetArray())
      if (e.IsObject()) n->children.push_back(NodeFrom(e));
  return n;
}

void BM_RapidJson_FillStructs(benchmark::State& state) {
  const Document& d = Doc();
  for (auto _ : state) {
    // Declared inside the loop so that allocating and freeing the parsed tree count towards the
    // time, as they would for a program loading one document.
    rapidjson::Document doc;
    doc.Parse(d.text.data(), d.text.size());
    // This has to come before NodeFrom, since FindMember requires an object.
    if (doc.HasParseError() || !doc.IsObject()) {
      state.SkipWithError("RapidJSON did not parse the document");
      break;
    }
    auto root = NodeFrom(doc);
    benchmark::DoNotOptimize(root.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.text.size()));
}
BENCHMARK(BM_RapidJson_FillStructs)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  // Each entry pairs a benchmark with its anchor and the goal as text. The names are plain
  // strings, so renaming a benchmark function means changing them here too.
  return bench_support::RunWithRatios(argc, argv,
                                      {{"BM_KvJsonTool_JsonStrToObject", "BM_RapidJson_FillStructs", "<= 1.5x"},
                                       {"BM_KvJsonTool_ToJson", "BM_Nlohmann_Dump", "<= 1.0x"}});
}
