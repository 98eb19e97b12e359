// JSON text of any shape through the reflection reader, and what it read back through the
// writer and the reader again. Only KvJsonError may come out, and the fast reader reads what
// the object model reads: the same value, or a refusal from both.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "datatools/kv_json_tool.h"
#include "engine/io/json_depth.h"
#include "engine/io/json_text.h"

namespace {

// Describes a few types to the reflection layer, then puts each input through two checks.
// CompareWithTheModel reduces the outcome of both readers to strings and traps when they differ;
// the entry point then writes the value it read and parses that output once more. A KvJsonError
// counts as a normal refusal, while a broken expectation ends the process through __builtin_trap,
// which no catch block can swallow. The descriptions are built once, before the first input, and
// serve every later one.
enum class FuzzKind { A, B };

struct FuzzLeaf {
  int32_t n = 0;
  float f = 0;
  uint8_t b = 0;
  std::string s;
  FuzzKind kind = FuzzKind::A;
};

// Refers to itself through next, so an input can nest nodes within nodes, and mixes scalars,
// lists, both key kinds of KvDict and shared pointers.
struct FuzzNode {
  // One value for the whole process: nothing here resets it between inputs or between the two
  // reads of a comparison.
  static inline int32_t shared = 0;
  int64_t big = 0;
  double d = 0;
  bool flag = false;
  std::vector<int32_t> ints;
  std::vector<float> floats;
  std::vector<std::string> names;
  std::vector<FuzzKind> kinds;
  std::vector<std::shared_ptr<FuzzLeaf>> leaves;
  KvDict<std::string, int32_t> counts;
  KvDict<int32_t, std::shared_ptr<FuzzLeaf>> byId;
  glm::vec3 v{0, 0, 0};
  std::shared_ptr<FuzzNode> next;
  std::shared_ptr<FuzzLeaf> leaf;
};

// Initializers in one source file run top to bottom, so the enum is described before the leaf that
// holds it, and the leaf before the node. The pointers are not read again; the calls matter for
// their registration.
[[maybe_unused]] const KvType* const kKind =
    KvDescribeEnum<FuzzKind>("XDefine.FuzzKind", {{"A", FuzzKind::A}, {"B", FuzzKind::B}});
[[maybe_unused]] const KvType* const kLeaf = KvDescribe<FuzzLeaf>("XDefine.Leaf")
                                                 .Field("n", &FuzzLeaf::n)
                                                 .Field("f", &FuzzLeaf::f)
                                                 .Field("b", &FuzzLeaf::b)
                                                 .Field("s", &FuzzLeaf::s)
                                                 .Field("kind", &FuzzLeaf::kind)
                                                 .Register();
[[maybe_unused]] const KvType* const kNode = KvDescribe<FuzzNode>("XState.Node")
                                                 .ClassField("shared", &FuzzNode::shared)
                                                 .Constant("kEpsilon", 1)
                                                 .Field("big", &FuzzNode::big)
                                                 .Field("d", &FuzzNode::d)
                                                 .Field("flag", &FuzzNode::flag)
                                                 .Field("ints", &FuzzNode::ints)
                                                 .Field("floats", &FuzzNode::floats)
                                                 .Field("names", &FuzzNode::names)
                                                 .Field("kinds", &FuzzNode::kinds)
                                                 .Field("leaves", &FuzzNode::leaves)
                                                 .Field("counts", &FuzzNode::counts)
                                                 .Field("byId", &FuzzNode::byId)
                                                 .Field("v", &FuzzNode::v)
                                                 .Field("next", &FuzzNode::next)
                                                 .Field("leaf", &FuzzNode::leaf)
                                                 .Register();

// A repeated member name: the model keeps its last value, the fast reader applies each in
// turn, so which member's error is reported first may differ.
bool HasRepeatedNames(simdjson::dom::element e) {
  if (e.type() == simdjson::dom::element_type::ARRAY) {
    const simdjson::dom::array items = e.get_array().value_unsafe();
    for (simdjson::dom::element item : items)
      if (HasRepeatedNames(item)) return true;
  } else if (e.type() == simdjson::dom::element_type::OBJECT) {
    // Each object gets its own list, so {"a":{"a":1}} has no repeat, while {"a":1,"a":2} returns
    // true at the second a. The views point into the parsed document, which must outlive the call.
    std::vector<std::string_view> names;
    const simdjson::dom::object members = e.get_object().value_unsafe();
    for (auto [key, value] : members) {
      for (std::string_view n : names)
        if (n == key) return true;
      names.push_back(key);
      if (HasRepeatedNames(value)) return true;
    }
  }
  return false;
}

// Writing the value happens inside the try too, so a value that reads but cannot be written also
// counts as refused. The "read: " prefix keeps written text from ever equalling "refused".
std::string Read(const std::function<KvValue()>& read) {
  try {
    return "read: " + KvJsonTool::ToJson(read());
  } catch (const KvJsonError&) {
    return "refused";
  } catch (const nlohmann::json::exception&) {
    return "refused";
  }
}

// Only texts both may take: the model stops at a NUL byte and reads any depth.
void CompareWithTheModel(const std::string& text) {
  // The depth test comes first because HasRepeatedNames recurses once per nesting level.
  if (!engine::NulByteProblem(text).empty() || !engine::JsonDepthWithin(text)) return;
  // Text the DOM cannot parse is still compared: both readers then have to refuse it.
  if (engine::JsonDom dom(text); dom.ok() && HasRepeatedNames(dom.root())) return;
  const std::string fast = Read([&] { return KvJsonTool::JsonStrToObject(text); });
  // ordered_json keeps members in text order, where plain json would sort them by name.
  const std::string model = Read([&] { return KvJsonTool::AllJsonToObject(nlohmann::ordered_json::parse(text)); });
  if (fast != model) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CompareWithTheModel(text);
  try {
    // Read afresh, because the comparison yields only strings and skips some texts altogether.
    KvValue v = KvJsonTool::JsonStrToObject(text);
    std::string written = KvJsonTool::ToJson(v);
    if (!written.empty()) {
      // What the writer writes is always JSON.
      try {
        KvJsonTool::JsonStrToObject(written);
      } catch (const KvJsonError& e) {
        // The inner catch is needed, or the outer one would swallow this failure. Other
        // KvJsonErrors pass; the test depends on the message's opening words, so rewording them
        // would silence it.
        if (std::string_view(e.what()).starts_with("not JSON")) __builtin_trap();
      }
    }
    if (KvJsonTool::isList(v)) KvJsonTool::listToJson(v, "");
  } catch (const KvJsonError&) {
  }
  return 0;
}
