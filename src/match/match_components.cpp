/*
 * Registers the match's effect, tip and character component types in the shared registry, so that
 * templates can name them.
 */
#include "match/match_components.h"

#include "engine/core/component_registry.h"
#include "match/auto_set_weapon_layer.h"
#include "match/emitter.h"
#include "match/hit_tip_contral.h"
#include "match/kv_render_queue.h"
#include "match/lightline.h"
#include "match/marlo_material.h"
#include "match/particle_and_animation.h"
#include "match/particle_system_speed.h"
#include "match/real_time_particle.h"
#include "match/role_anim_event_listener.h"
#include "match/rotat.h"
#include "match/summoner.h"
#include "match/trail_handler.h"
#include "match/ui_role.h"
#include "match/uv_animation.h"
#include "match/waypoint_mover.h"

namespace Tessel {

// Nothing here detects an earlier call, unlike RegisterMatchCameraComponents, so the caller
// decides how often it runs.
void RegisterMatchComponents() {
  auto& r = engine::ComponentRegistry::Get();
  // Register takes the type as a template argument, so a new component needs its header included
  // above as well as a line here.
  r.Register<HitTipContral>();
  r.Register<AutoSetWeaponLayer>();
  r.Register<TrailHandler>();
  r.Register<Summoner>();
  r.Register<WaypointMover>();
  r.Register<Emitter>();
  r.Register<Lightline>();
  r.Register<rotat>();
  r.Register<ParticleSystemSpeed>();
  r.Register<RealTimeParticle>();
  r.Register<UVAnimation>();
  r.Register<KvRenderQueue>();
  r.Register<KvRenderQueueUI>();
  r.Register<RoleAnimEventListener>();
  r.Register<UIRole>();
  r.Register<ParticleAndAnimation>();
  r.Register<MarloMaterial>();
}

}  // namespace Tessel
