#pragma once
// What a renderer draws with for one camera: the device, the camera's projection, and the
// helpers every world-space renderer shares (a material's look, quads that repeat their
// texture, triangle strips). Main thread only; lives for one camera of one frame.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_device.h"

namespace engine {

class Camera;
class Material;
class Texture2D;
struct Projector;

// How a material colours and places its main texture.
struct MaterialLook {
  std::shared_ptr<Texture2D> texture;  // null: plain colour
  glm::vec4 tint{1.0f};
  glm::vec2 scale{1.0f};
  glm::vec2 offset{0.0f};

  // "_Color" times twice "_TintColor" where the material has one (a grey tint of 0.5 leaves
  // the colours as they are, as particle materials are authored); a null material is white.
  static MaterialLook Of(const Material* material);
};

// One vertex of a strip: a point with its colour and the texture's u along the strip.
struct StripPoint {
  glm::vec3 position{0.0f};
  float width = 1.0f;
  glm::vec4 color{1.0f};
  float u = 0.0f;
};

uint8_t ColorByte(float v);

class RenderContext {
 public:
  RenderContext(RenderDevice& device, const Projector& projector, const Camera& camera);

  const Camera& camera() const { return camera_; }
  const Projector& projector() const { return projector_; }
  RenderDevice& device() { return device_; }
  // The camera's axes in the world, for quads that face it.
  const glm::vec3& cameraRight() const { return right_; }
  const glm::vec3& cameraUp() const { return up_; }
  const glm::vec3& cameraPosition() const { return position_; }

  // A quad with corners in the world (lower-left, upper-left, upper-right, lower-right) over
  // the texture's uv rectangle (v = 0 at the bottom) placed by the look; where the placed uvs
  // leave 0..1 the texture repeats (the quad is cut at the seams, at most 16 pieces a side).
  void DrawQuad(const MaterialLook& look, const glm::vec3 (&corners)[4], glm::vec2 uvMin, glm::vec2 uvMax,
                const glm::vec4& color);
  // A ribbon through the points, facing the camera, each point as wide as it says.
  void DrawStrip(const MaterialLook& look, const std::vector<StripPoint>& points);
  // Projects world positions into `out` (false when one is behind the camera).
  bool Project(const glm::vec3& world, DrawVertex& out) const;

 private:
  RenderDevice& device_;
  const Projector& projector_;
  const Camera& camera_;
  glm::vec3 right_, up_, position_;
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
