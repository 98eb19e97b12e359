#pragma once
// The laid-out geometry of a text, addressed by character: character c of the laid-out
// string is drawn by quad characterQuads()[c] of the generator (or by none: markup, blanks,
// line feeds), and quad q owns mesh vertices 4q to 4q + 3 in the order lower-left,
// upper-left, upper-right, lower-right.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/rect.h"

namespace engine {
class RectTransform;
class TextGenerator;
class VertexHelper;
struct PointerEventData;
}  // namespace engine

namespace richtext {

enum Corner { LowerLeft = 0, UpperLeft = 1, UpperRight = 2, LowerRight = 3 };

// The first vertex of character c's quad in the mesh, or -1 when the character draws nothing
// or its quad is not (or no longer) in the mesh.
int QuadVertexOf(const engine::TextGenerator& gen, const engine::VertexHelper& mesh, int c);

// Hit rectangles of the characters first..last (inclusive): one per line the range covers.
// A quad that starts left of the rectangle being grown, or lies wholly below it, begins a
// new line. None when no
// character of the range draws anything.
std::vector<engine::Rect> CharacterBoxes(const engine::TextGenerator& gen, const engine::VertexHelper& mesh, int first,
                                         int last);

// Where the pointer lies in the rectangle's local space, seen through the press camera.
bool PointerInRect(const engine::RectTransform& rect, const engine::PointerEventData& data, glm::vec2& local);

// The first rectangle list that contains the point: its index, or -1.
template <class Range, class BoxesOf>
int FirstHit(const Range& items, BoxesOf boxesOf, glm::vec2 p) {
  int i = 0;
  for (const auto& item : items) {
    for (const engine::Rect& r : boxesOf(item))
      if (r.Contains(p)) return i;
    ++i;
  }
  return -1;
}

}  // namespace richtext
