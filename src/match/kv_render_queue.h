#pragma once
// Fixed sorting orders for effects that must draw at a set place whatever their templates
// say: KvRenderQueue on its own object's renderer (sorting layer "Default"), KvRenderQueueUI
// on the renderer of `go` (sorting layer `layer`). Applied on the first frame, and every
// frame while enabled unless `runOnlyOnce` turns the component off after the first.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace Tessel {

class KvRenderQueue : public engine::Component {
 public:
  COVE_TYPE_NAME(KvRenderQueue)

  int sortOrder = 11;
  bool runOnlyOnce = true;

  void OnUpdate() override;
};

class KvRenderQueueUI : public engine::Component {
 public:
  COVE_TYPE_NAME(KvRenderQueueUI)

  int sortOrder = 30;
  bool runOnlyOnce = true;
  engine::Ref<engine::SceneObject> go;
  std::string layer = "UI";

  void OnUpdate() override;
};

template <class D>
void Describe(D& d, engine::Of<KvRenderQueue>) {
  d.template Base<engine::Component>("Component")
      .template Field<&KvRenderQueue::sortOrder>("sortOrder")
      .template Field<&KvRenderQueue::runOnlyOnce>("runOnlyOnce");
}

template <class D>
void Describe(D& d, engine::Of<KvRenderQueueUI>) {
  d.template Base<engine::Component>("Component")
      .template Field<&KvRenderQueueUI::sortOrder>("sortOrder")
      .template Field<&KvRenderQueueUI::runOnlyOnce>("runOnlyOnce")
      .template Reference<&KvRenderQueueUI::go>("go")
      .template Field<&KvRenderQueueUI::layer>("layer");
}

}  // namespace Tessel
