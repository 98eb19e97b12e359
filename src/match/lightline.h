#pragma once
// A beam between two objects: every frame the line's first two points are the local
// positions of `a` and `b` (`c` is carried by the templates but not read).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/render/line.h"

namespace Tessel {

class Lightline : public engine::Component {
 public:
  COVE_TYPE_NAME(Lightline)

  engine::Ref<engine::SceneObject> a, b, c;
  engine::Ref<engine::LineRenderer> line;

  void OnUpdate() override;
};

template <class D>
void Describe(D& d, engine::Of<Lightline>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&Lightline::a>("a")
      .template Reference<&Lightline::b>("b")
      .template Reference<&Lightline::c>("c")
      .template Reference<&Lightline::line>("line");
}

}  // namespace Tessel
