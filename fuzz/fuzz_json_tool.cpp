// JSON text of any shape through the reflection reader, and what it read back through the
// writer and the reader again. Only KvJsonError may come out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "datatools/kv_json_tool.h"

namespace {

// Two enumerators are enough for the reader to meet both a known and an unknown enum value.
enum class FuzzKind { A, B };

struct FuzzLeaf {
  int32_t n = 0;
  float f = 0;
  uint8_t b = 0;
  std::string s;
  FuzzKind kind = FuzzKind::A;
};

// The field next points to another FuzzNode, so nested objects in the input can ask for a chain as
// long as the text allows. FuzzLeaf is reachable in three ways: a single pointer, a list, and a
// map with integer keys.
struct FuzzNode {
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

// The three descriptions are built during static initialisation, in the order written, so they are
// complete before the first input arrives. Nothing reads the pointers afterwards, hence
// maybe_unused.
[[maybe_unused]] const KvType* const kKind =
    KvDescribeEnum<FuzzKind>("XDefine.FuzzKind", {{"A", FuzzKind::A}, {"B", FuzzKind::B}});
[[maybe_unused]] const KvType* const kLeaf = KvDescribe<FuzzLeaf>("XDefine.Leaf")
                                                 .Field("n", &FuzzLeaf::n)
                                                 .Field("f", &FuzzLeaf::f)
                                                 .Field("b", &FuzzLeaf::b)
                                                 .Field("s", &FuzzLeaf::s)
                                                 .Field("kind", &FuzzLeaf::kind)
                                                 .Register();
// The member shared is static, one value for the whole process rather than one per node, so it is
// described with ClassField and outlives each input.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built from pointer and length, so zero bytes inside the input stay part of the text.
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    KvValue v = KvJsonTool::JsonStrToObject(text);
    std::string written = KvJsonTool::ToJson(v);
    if (!written.empty()) {
      // What the writer writes is always JSON.
      try {
        // This needs its own try: the outer handler swallows every KvJsonError and would hide a
        // failure of the second reading.
        KvJsonTool::JsonStrToObject(written);
      } catch (const KvJsonError& e) {
        // Only a message starting with "not JSON" counts as a failure, and the trap ends the
        // process so that the run reports it. Other KvJsonErrors are accepted here, since
        // well-formed text may still be refused for its content.
        if (std::string_view(e.what()).starts_with("not JSON")) __builtin_trap();
      }
    }
    // Reached only when reading and writing did not throw; a KvJsonError from here ends in the
    // outer handler.
    if (KvJsonTool::isList(v)) KvJsonTool::listToJson(v, "");
  } catch (const KvJsonError&) {
  }
  return 0;
}
