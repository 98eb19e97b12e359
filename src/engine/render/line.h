#pragma once
// A line through a list of positions (world space, or the object's local space), drawn as a
// camera-facing triangle strip whose width and colour run from the start values at the
// first point to the end values at the last.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_context.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  COVE_TYPE_NAME(LineRenderer)
  // A line holds at most this many points; asking for more is refused with an error line.
  static constexpr int kMaxPositions = 65536;

  float startWidth = 1.0f, endWidth = 1.0f;
  glm::vec4 startColor{1.0f}, endColor{1.0f};
  bool useWorldSpace = true;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points are at the origin.
  void SetPositionCount(int n);
  const std::vector<glm::vec3>& positions() const { return positions_; }
  void SetPositions(std::vector<glm::vec3> p);
  // Out-of-range indices are logged and ignored (the origin for GetPosition).
  void SetPosition(int index, const glm::vec3& p);
  glm::vec3 GetPosition(int index) const;

  void Render(RenderContext& context) override;

 private:
  std::vector<glm::vec3> positions_;
  std::vector<StripPoint> strip_;
};

template <class D>
void Describe(D& d, Of<LineRenderer>) {
  d.template Base<Renderer>("Renderer")
      .template Field<&LineRenderer::startWidth>("startWidth")
      .template Field<&LineRenderer::endWidth>("endWidth")
      .template Field<&LineRenderer::startColor>("startColor")
      .template Field<&LineRenderer::endColor>("endColor")
      .template Field<&LineRenderer::useWorldSpace>("useWorldSpace")
      .template Property<&LineRenderer::positions, &LineRenderer::SetPositions>("positions")
      // The count follows from the positions in a template.
      .ScriptOnly()
      .template Property<&LineRenderer::positionCount, &LineRenderer::SetPositionCount>("positionCount")
      .template Method<&LineRenderer::SetPosition>("SetPosition")
      .template Method<&LineRenderer::GetPosition>("GetPosition");
}

}  // namespace engine
