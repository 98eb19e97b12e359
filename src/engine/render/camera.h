#pragma once
// Cameras: where the world is seen from, and the conversions between world positions,
// viewport points (0..1) and screen points (pixels, origin at the lower-left corner).
// Camera space is left-handed as the transforms are: x right, y up, z forward; the z of a
// screen point is the distance along the camera's forward axis.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/rect.h"

namespace engine {

class Texture2D;

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
 public:
  COVE_TYPE_NAME(Camera)

  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;    // cameras with greater depth draw later (on top)
  int cullingMask = -1;  // bit per layer
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  Rect rect{0, 0, 1, 1};  // normalised viewport on the screen (or on the target texture)
  // When set, the camera draws into this texture (its pixels are replaced every frame, its
  // size is the camera's screen) instead of onto the screen; UI canvases are not drawn in it.
  std::shared_ptr<Texture2D> targetTexture;

  // Vertical, degrees, for the perspective path. Values outside [1, 179] (0 and 180 leave no
  // picture, or an infinite one) are clamped: by the setter (templates and scripts go through
  // it) with a warning, NaN refused; a value written directly is clamped where it is used.
  float fieldOfView = 60.0f;
  void SetFieldOfView(float degrees);
  float usedFieldOfView() const;
  static constexpr float kMinFieldOfView = 1.0f, kMaxFieldOfView = 179.0f;

  // The current engine's screen size in pixels (a desktop default without an engine).
  static glm::vec2 ScreenSize();
  // The enabled camera tagged "MainCamera", if any.
  static Camera* main();
  // Enabled cameras, in creation order.
  static const std::vector<Camera*>& allCameras();

  // Whether the culling mask lets the camera see objects on the layer.
  bool SeesLayer(int layer) const { return layer < 0 || layer > 31 || (cullingMask & (1 << layer)) != 0; }

  Rect pixelRect() const;
  float pixelWidth() const { return pixelRect().width; }
  float pixelHeight() const { return pixelRect().height; }
  float aspect() const;

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
  Ray ScreenPointToRay(const glm::vec3& screen) const;
  Ray ViewportPointToRay(const glm::vec3& viewport) const;

  void OnEnable() override;
  void OnDisable() override;
};

template <class D>
void Describe(D& d, Of<Camera>) {
  d.template Base<Component>("Component")
      .template Field<&Camera::orthographic>("orthographic")
      .template Field<&Camera::orthographicSize>("orthographicSize")
      // A copy takes the view in use; scripts read the value that was set.
      .TemplateOnly()
      .template Property<&Camera::usedFieldOfView, &Camera::SetFieldOfView>("fieldOfView")
      .ScriptOnly()
      .template Property<&Camera::fieldOfView, &Camera::SetFieldOfView>("fieldOfView")
      .template Field<&Camera::nearClipPlane>("nearClipPlane")
      .template Field<&Camera::farClipPlane>("farClipPlane")
      .template Field<&Camera::depth>("depth")
      .template Field<&Camera::cullingMask>("cullingMask")
      // Scripts set it through a check of its range (their binding).
      .TemplateOnly()
      .template Field<&Camera::clearFlags>("clearFlags")
      .template Field<&Camera::backgroundColor>("backgroundColor")
      .template Field<&Camera::targetTexture>("targetTexture")
      .template Method<&Camera::WorldToScreenPoint>("WorldToScreenPoint")
      .template Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint");
}

}  // namespace engine
