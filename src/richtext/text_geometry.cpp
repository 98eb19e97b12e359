/*
 * Turns a range of laid-out characters into hit rectangles by looking up each one's quad in the
 * mesh. CharacterBoxes relies on QuadVertexOf to skip characters without a usable quad.
 * PointerInRect gives the pointer position in a rectangle's local space.
 */
#include "richtext/text_geometry.h"

#include <algorithm>

#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/text_generator.h"
#include "engine/ui/vertex_helper.h"

namespace richtext {

int QuadVertexOf(const engine::TextGenerator& gen, const engine::VertexHelper& mesh, int c) {
  const auto& quads = gen.characterQuads();
  if (c < 0 || c >= static_cast<int>(quads.size()) || quads[c] < 0) return -1;
  // Quad 3 starts at vertex 12 and needs vertex 15, so the mesh must hold at least 16 vertices.
  int a = 4 * quads[c];
  return a + 3 < mesh.currentVertCount() ? a : -1;
}

std::vector<engine::Rect> CharacterBoxes(const engine::TextGenerator& gen, const engine::VertexHelper& mesh, int first,
                                         int last) {
  std::vector<engine::Rect> boxes;
  const auto& verts = mesh.vertices();
  bool open = false;
  glm::vec2 lo{0.0f}, hi{0.0f};
  auto close = [&] { boxes.emplace_back(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y); };
  // With the start clamped to 0 below, a range reaching outside the layout is cut to it.
  last = std::min(last, gen.characterCount() - 1);
  for (int c = std::max(first, 0); c <= last; ++c) {
    int a = QuadVertexOf(gen, mesh, c);
    if (a < 0) continue;
    for (int k = a; k < a + 4; ++k) {
      glm::vec2 p(verts[k].position);
      if (!open) {
        lo = hi = p;
        open = true;
      } else if (k == a && (p.x < lo.x || verts[a + UpperLeft].position.y <= lo.y)) {
        // Wrapped to a new line: the quad starts left of the line so far, or lies wholly
        // below it (a link that began at the start of its line).
        close();
        // The new box starts as the quad's first corner alone; the other three corners then grow
        // it.
        lo = hi = p;
      } else {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    }
  }
  // A box is otherwise closed only by the next line's first quad, so the last one is closed here.
  if (open) close();
  return boxes;
}

bool PointerInRect(const engine::RectTransform& rect, const engine::PointerEventData& data, glm::vec2& local) {
  return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, data.position, data.pressEventCamera,
                                                                          local);
}

}  // namespace richtext
