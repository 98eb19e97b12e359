#pragma once
// A grid of cells in its object's local space: cell (x, y, z) starts at
// (x, y, z) * (cell size + gap). Tile maps and board layouts place their pieces with it.
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {

class Grid : public Component {
 public:
  COVE_TYPE_NAME(Grid)
  glm::vec3 cellSize{1.0f, 1.0f, 0.0f};
  glm::vec3 cellGap{0.0f};

  glm::vec3 CellToLocal(const glm::ivec3& cell) const { return glm::vec3(cell) * (cellSize + cellGap); }
};

template <class D>
void Describe(D& d, Of<Grid>) {
  d.template Base<Component>("Component")
      .template Field<&Grid::cellSize>("cellSize")
      .template Field<&Grid::cellGap>("cellGap");
}

}  // namespace engine
