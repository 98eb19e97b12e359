#pragma once
// The mesh a UI graphic draws: vertices in the graphic's local space (its rectangle around
// the pivot), with colour and texture coordinates (0..1, origin at the texture's lower-left
// corner), and triangles as index triples. Graphics fill it when rebuilt; mesh modifiers
// then change it in place.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct UIVertex {
  glm::vec3 position{0.0f};
  glm::vec4 color{1.0f};
  glm::vec2 uv0{0.0f};
};

class VertexHelper {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddVert(const glm::vec3& position, const glm::vec4& color, const glm::vec2& uv) {
    vertices_.push_back({position, color, uv});
  }
  void AddTriangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
  }
  // Four corners in order (lower-left, upper-left, upper-right, lower-right): two triangles.
  void AddUIVertexQuad(const UIVertex quad[4]) {
    int start = currentVertCount();
    for (int i = 0; i < 4; ++i) AddVert(quad[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
  }
  // An axis-aligned quad from `min` to `max` with texture coordinates from `uvMin` to `uvMax`.
  void AddRect(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color) {
    const UIVertex q[4] = {{{min.x, min.y, 0}, color, {uvMin.x, uvMin.y}},
                           {{min.x, max.y, 0}, color, {uvMin.x, uvMax.y}},
                           {{max.x, max.y, 0}, color, {uvMax.x, uvMax.y}},
                           {{max.x, min.y, 0}, color, {uvMax.x, uvMin.y}}};
    AddUIVertexQuad(q);
  }

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  std::vector<UIVertex>& vertices() { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  std::vector<int>& indices() { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
