#pragma once
// An effect's material over its life: the tint's alpha follows `alphaCurve` over the game's
// time, the texture tiles by `UVTile` and scrolls by `UVSpeed`, and with a `life` the effect
// removes itself after that many seconds ("MarloDelete").
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/curve.h"
#include "engine/render/renderer.h"

namespace Tessel {

class MarloMaterial : public engine::Component {
 public:
  COVE_TYPE_NAME(MarloMaterial)

  float life = 0;
  glm::vec4 _TintColor{0.5f, 0.5f, 0.5f, 0.5f};
  engine::AnimationCurve alphaCurve = engine::AnimationCurve::Linear(0, 1, 2, 1);
  glm::vec2 UVTile{1.0f, 1.0f};
  glm::vec2 UVSpeed{0.0f, 0.0f};
  engine::Ref<engine::Renderer> myRender;
  engine::Ref<engine::Transform> myTransform;

  void MarloDelete();

  bool OnMessage(std::string_view method, const engine::MessageArg& arg) override;
  void OnStart() override;
  void OnUpdate() override;
};

template <class D>
void Describe(D& d, engine::Of<MarloMaterial>) {
  d.template Base<engine::Component>("Component")
      .template Field<&MarloMaterial::life>("life")
      .template Field<&MarloMaterial::_TintColor>("_TintColor")
      .template Field<&MarloMaterial::alphaCurve>("alphaCurve")
      .template Field<&MarloMaterial::UVTile>("UVTile")
      .template Field<&MarloMaterial::UVSpeed>("UVSpeed");
}

}  // namespace Tessel
