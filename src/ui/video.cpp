/*
 * Listens to the video player on its own object and passes its loop-point event on to Lua.
 */
#include "ui/video.h"

#include "engine/core/scene_object.h"
#include "engine/render/video_player.h"
#include "framework/util.h"
#include "lua/value.h"

namespace Tessel {

void video::OnStart() {
  mvideo = sceneObject()->GetComponent<engine::VideoPlayer>();
  if (mvideo)
    listener_ =
        mvideo->AddLoopPointReached([](engine::VideoPlayer&) { Util::CallMethod("CreatePanel", "OnVideoEnd"); });
}

void video::OnVideoStop() {
  if (mvideo) mvideo->Stop();
}

void video::OnDestroy() {
  // listener_ is still 0 when OnStart found no player or never ran.
  if (mvideo && listener_) mvideo->RemoveLoopPointReached(listener_);
}

}  // namespace Tessel
