#pragma once
// A trail behind a moving object: the object leaves a point wherever it has moved at least
// `minVertexDistance` from the last one, each point lives `time` seconds of game time, and
// the ribbon through them (and the object's current position) runs from the start width and
// colour at the object to the end values at the oldest point.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_context.h"
#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  COVE_TYPE_NAME(TrailRenderer)
  // Past this many points the oldest go first, however long `time` is.
  static constexpr int kMaxPoints = 4096;

  float time = 5.0f;
  float minVertexDistance = 0.1f;
  float startWidth = 1.0f, endWidth = 0.0f;
  glm::vec4 startColor{1.0f}, endColor{1.0f, 1.0f, 1.0f, 0.0f};
  bool emitting = true;

  // Removes every point (the trail starts again from where the object is).
  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  glm::vec3 GetPosition(int index) const;

  void OnEnable() override;
  void OnLateUpdate() override;
  void Render(RenderContext& context) override;

 private:
  struct Point {
    glm::vec3 position;
    double born;
  };
  std::vector<Point> points_;
  std::vector<StripPoint> strip_;
};

template <class D>
void Describe(D& d, Of<TrailRenderer>) {
  d.template Base<Renderer>("Renderer")
      .template Field<&TrailRenderer::time>("time")
      .template Field<&TrailRenderer::minVertexDistance>("minVertexDistance")
      .template Field<&TrailRenderer::startWidth>("startWidth")
      .template Field<&TrailRenderer::endWidth>("endWidth")
      .template Field<&TrailRenderer::startColor>("startColor")
      .template Field<&TrailRenderer::endColor>("endColor")
      .template Field<&TrailRenderer::emitting>("emitting")
      .template Property<&TrailRenderer::positionCount>("positionCount")
      .template Method<&TrailRenderer::Clear>("Clear");
}

}  // namespace engine
