/*
 * Changes letter spacing by moving finished mesh quads sideways. ModifyMesh copies the vertices
 * into mVertexList, numbers each quad's column from 1, moves the quads, shifts the whole mesh for
 * alignment and writes it back. Columns come from the text's layout or, when that does not fit the
 * mesh, from mVertexList itself, so the copy has to come first.
 */
#include "richtext/text_spacing.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"

namespace richtext {

namespace {

float LeftOf(const std::vector<engine::UIVertex>& v, size_t quad) {
  float x = v[4 * quad].position.x;
  for (size_t k = 1; k < 4; ++k) x = std::min(x, v[4 * quad + k].position.x);
  return x;
}

}  // namespace

bool TextSpacing::ColumnsFromLayout(const engine::VertexHelper& mesh, std::vector<int>& columns) const {
  auto* text = sceneObject()->GetComponent<engine::Text>();
  if (!text) return false;
  const engine::TextGenerator& gen = text->currentLayout();
  // With a different quad count, the layout's quad indices would point at the wrong vertices or
  // past the columns.
  if (4 * gen.quadCount() != mesh.currentVertCount()) return false;
  const auto& quads = gen.characterQuads();
  const auto& chars = gen.characters();
  const auto& lines = gen.lines();
  columns.assign(static_cast<size_t>(gen.quadCount()), 1);
  size_t line = 0;
  int column = 0;
  for (int c = 0; c < gen.characterCount(); ++c) {
    while (line < lines.size() && lines[line].startCharIdx <= c) {
      ++line;
      column = 0;
    }
    // A character that takes room (a glyph, a picture, a blank) has a column.
    if (quads[c] >= 0 || chars[c].charWidth > 0) ++column;
    if (quads[c] >= 0) columns[static_cast<size_t>(quads[c])] = std::max(column, 1);
  }
  return true;
}

void TextSpacing::ColumnsFromGeometry(std::vector<int>& columns) const {
  const size_t n = mVertexList.size() / 4;
  columns.assign(n, 1);
  float ref = LeftOf(mVertexList, 0), prev = 0;
  for (size_t q = 1; q < n; ++q) {
    const float left = LeftOf(mVertexList, q);
    // ref is the left edge of the line's first quad, not of the previous one: left edges 0, 12,
    // 24, 0 give columns 1, 2, 3, 1.
    if (left > ref + 10) {
      columns[q] = columns[q - 1] + 1;
    } else {
      columns[q] = 1;
      ref = left;
    }
    if (left == prev) columns[q] -= 1;  // an empty glyph on the spot of the one before
    prev = left;
  }
}

void TextSpacing::ModifyMesh(engine::VertexHelper& mesh) {
  // Needs one whole quad, because ColumnsFromGeometry reads quad 0 unconditionally.
  if (spacing_x == 0 || !isActiveAndEnabled() || mesh.currentVertCount() < 4) return;
  mVertexList = mesh.vertices();
  std::vector<int> columns;
  if (!ColumnsFromLayout(mesh, columns)) ColumnsFromGeometry(columns);
  for (size_t q = 0; q < columns.size(); ++q)
    for (size_t k = 0; k < 4; ++k) mVertexList[4 * q + k].position.x += static_cast<float>(columns[q] - 1) * spacing_x;

  float shift = 0;
  if (auto* text = sceneObject()->GetComponent<engine::Text>()) {
    // The last quad's column stands for the whole mesh: with three columns and spacing -3, the
    // quads move by 0, -3 and -6, then all by 4.5 if centred or 9 if right-aligned.
    const int n = columns.empty() ? 1 : columns.back();
    const int horizontal = static_cast<int>(text->alignment()) % 3;
    if (horizontal == 1)
      shift = -0.5f * static_cast<float>(n) * spacing_x;
    else if (horizontal == 2)
      shift = -static_cast<float>(n) * spacing_x;
  }
  if (shift != 0)
    for (auto& v : mVertexList) v.position.x += shift;
  mesh.vertices() = mVertexList;
}

}  // namespace richtext
