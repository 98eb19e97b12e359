/*
 * Makes the cameras, renderers and effects known to a component registry through a single call.
 * Renderer, the base several of them describe, is not registered here itself, so a new renderer
 * type needs its own line in the list.
 */
#include "engine/render/render_components.h"

#include "engine/content/material.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/render/camera.h"
#include "engine/render/grid.h"
#include "engine/render/line.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sorting_group.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail.h"
#include "engine/render/video_player.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& r) {
  r.Register<Camera>();
  r.Register<MeshRenderer>();
  r.Register<ParticleSystemRenderer>();
  r.Register<LineRenderer>();
  r.Register<TrailRenderer>();
  r.Register<SpriteRenderer>();
  r.Register<VideoPlayer>();
  r.Register<Grid>();
  r.Register<SortingGroup>();
  r.Register<ParticleSystem>();
}

}  // namespace engine
