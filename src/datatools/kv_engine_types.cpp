// Descriptions of the engine's value types, and the lists and dictionaries of the basic types
// that the JSON reader creates when it meets them.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "datatools/kv_color.h"
#include "datatools/kv_describe.h"

namespace kv_detail {

// Each Register call also sets up the list of its type and the dictionaries keyed by string and
// int32_t, so only the basic types need the explicit calls at the end.
void RegisterBuiltInTypes() {
  // The engine's vectors carry two public constants; "kEpsilon" is never written.
  KvDescribeValue<glm::vec3>("engine.Vector3", KvOrigin::Engine)
      .Constant("kEpsilon", 1e-5f)
      .Constant("kEpsilonNormalSqrt", 1e-15f)
      .Field("x", &glm::vec3::x)
      .Field("y", &glm::vec3::y)
      .Field("z", &glm::vec3::z)
      .Register();
  KvDescribeValue<glm::vec2>("engine.Vector2", KvOrigin::Engine)
      .Constant("kEpsilon", 1e-5f)
      .Constant("kEpsilonNormalSqrt", 1e-15f)
      .Field("x", &glm::vec2::x)
      .Field("y", &glm::vec2::y)
      .Register();
  KvDescribeValue<KvColor>("engine.Color", KvOrigin::Engine)
      .Field("r", &KvColor::r)
      .Field("g", &KvColor::g)
      .Field("b", &KvColor::b)
      .Field("a", &KvColor::a)
      .Register();

  // ReadList and ReadDict look these types up and do not build them. A list of basic values is
  // Int32, String, Float or Bool; a dictionary has a String or Int32 key and one of the same four
  // values, giving 2 x 4 = 8 types.
  KvListTypeOf<int32_t>();
  KvListTypeOf<std::string>();
  KvListTypeOf<float>();
  KvListTypeOf<bool>();
  KvDictTypeOf<std::string, std::string>();
  KvDictTypeOf<std::string, int32_t>();
  KvDictTypeOf<std::string, float>();
  KvDictTypeOf<std::string, bool>();
  KvDictTypeOf<int32_t, std::string>();
  KvDictTypeOf<int32_t, int32_t>();
  KvDictTypeOf<int32_t, float>();
  KvDictTypeOf<int32_t, bool>();
}

const KvType* RequireDescribed(std::type_index type, KvKind kind, bool valueType) {
  const KvType* found = KvClassRegistry::Instance().FindByCppType(type);
  // A type registered under another kind counts as not described.
  if (!found || found->kind != kind) {
    throw std::logic_error(std::string("type not described for the JSON tool: ") + type.name());
  }
  // If a class was described with KvDescribe and a field holds it plainly, found->valueType is
  // false and valueType is true, so the message says it is held by std::shared_ptr.
  if (found->valueType != valueType) {
    throw std::logic_error(found->fullName + (found->valueType ? " is held by value, not by std::shared_ptr"
                                                               : " is held by std::shared_ptr, not by value"));
  }
  return found;
}

}  // namespace kv_detail
