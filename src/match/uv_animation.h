#pragma once
// Scrolls the main texture of its renderer's own material (water, energy bands), on game
// time when `pauseTimer` is set and on unscaled time otherwise, so by default it keeps
// scrolling while the game is paused. The offset wraps within -1..1.
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/content/material.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"

namespace Tessel {

class UVAnimation : public engine::Component {
 public:
  COVE_TYPE_NAME(UVAnimation)

  bool pauseTimer = false;
  glm::vec2 uvDefaultTiling{1.0f, 1.0f};
  glm::vec2 uvDefaultOffset{0.0f, 0.0f};
  glm::vec2 uvOffsetSpeed{0.0f, 0.0f};
  glm::vec4 matDefaultColor{1.0f};
  engine::Ref<engine::Renderer> _renderer;
  std::shared_ptr<engine::Material> _mat;
  glm::vec2 m_offset{0.0f}, m_tiling{1.0f};

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
};

template <class D>
void Describe(D& d, engine::Of<UVAnimation>) {
  d.template Base<engine::Component>("Component")
      .template Field<&UVAnimation::pauseTimer>("pauseTimer")
      .template Field<&UVAnimation::uvDefaultTiling>("uvDefaultTiling")
      .template Field<&UVAnimation::uvDefaultOffset>("uvDefaultOffset")
      .template Field<&UVAnimation::uvOffsetSpeed>("uvOffsetSpeed")
      .template Field<&UVAnimation::matDefaultColor>("matDefaultColor");
}

}  // namespace Tessel
