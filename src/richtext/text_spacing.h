#pragma once
// Letter spacing as a mesh modifier of the text beside it: the n-th character of a line
// moves right by (n - 1) * spacing_x (negative: tighter); centred texts then move back by
// half the last character's column times the spacing, right-aligned ones by all of it.
#include <vector>

#include "engine/ui/mesh_modifier.h"
#include "engine/ui/vertex_helper.h"

namespace richtext {

class TextSpacing : public engine::BaseMeshEffect {
 public:
  COVE_TYPE_NAME(TextSpacing)
  void ModifyMesh(engine::VertexHelper& mesh) override;

  float spacing_x = -3.0f;
  std::vector<engine::UIVertex> mVertexList;

 private:
  // Columns from the layout's lines and characters (blanks count, markup does not).
  bool ColumnsFromLayout(const engine::VertexHelper& mesh, std::vector<int>& columns) const;
  // Columns from the quads' places alone (another modifier changed the quads before).
  void ColumnsFromGeometry(std::vector<int>& columns) const;
};

template <class D>
void Describe(D& d, engine::Of<TextSpacing>) {
  d.template Base<engine::Component>("Component").template Field<&TextSpacing::spacing_x>("spacing_x");
}

}  // namespace richtext
