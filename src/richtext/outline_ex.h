#pragma once
// An outline around the text beside it, as a mesh modifier: eight copies of every glyph
// quad, offset by OutlineWidth around it in OutlineColor, drawn beneath the text. On screens
// narrower than 720 pixels the text is laid out larger by cg_val (720 / width) and scaled
// down by as much, so the outline keeps its on-screen size with more pixels; on screens
// wider than 1080 pixels the outline grows by one (a width of 1 becomes 3).
//
// Each geometry change is followed by exactly one more rebuild a frame later (refState:
// 1 a follow-up is due, 2 it happened), as the outline pass needs a settled layout.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/object.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/vertex_helper.h"

namespace engine {
class RectTransform;
}

namespace richtext {

class OutlineEx : public engine::BaseMeshEffect {
 public:
  COVE_TYPE_NAME(OutlineEx)
  // The outline pass's name among the package's UI shaders.
  static constexpr const char* kShaderName = "Vdr Shaders/UI/OutlineEx";

  void OnCreate() override;
  void OnStart() override;
  void ModifyMesh(engine::VertexHelper& mesh) override;
  // Hands colour and width to the outline pass and rebuilds the geometry.
  void Refresh();

  glm::vec4 OutlineColor{0, 0, 0, 1};
  int32_t OutlineWidth = 2;
  static inline std::vector<engine::UIVertex> m_VetexList;
  engine::Ref<engine::RectTransform> myTrans;
  float cg_val = 1;
  glm::vec2 oldRect{0.0f};
  glm::vec3 oldSize{1.0f};
  int32_t oldFontSize = 0;
  int32_t refState = 0;
  int32_t outlineVal = 2;

 private:
  engine::Routine RebuildOnceMore();
};

template <class D>
void Describe(D& d, engine::Of<OutlineEx>) {
  d.template Base<engine::Component>("Component")
      .template Field<&OutlineEx::OutlineColor>("OutlineColor")
      .template Field<&OutlineEx::OutlineWidth>("OutlineWidth");
}

}  // namespace richtext
