#pragma once
// Tells the scripts when its object's video ends: CreatePanel.OnVideoEnd(). OnVideoStop
// stops the player.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class VideoPlayer;
}

namespace Tessel {

class video : public engine::Component {
 public:
  COVE_TYPE_NAME(video)
  engine::Ref<engine::VideoPlayer> mvideo;

  void OnVideoStop();
  void OnStart() override;
  void OnDestroy() override;

 private:
  int listener_ = 0;
};

template <class D>
void Describe(D& d, engine::Of<video>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&video::mvideo>("mvideo")
      .template Method<&video::OnVideoStop>("OnVideoStop");
}

}  // namespace Tessel
