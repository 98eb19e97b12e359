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

void RegisterMatchComponents() {
  auto& r = engine::ComponentRegistry::Get();
  r.Register<HitTipContral>("HitTipContral")
      .Field<&HitTipContral::scaleTime>("scaleTime")
      .Reference<&HitTipContral::Root>("Root");
  r.Register<AutoSetWeaponLayer>("AutoSetWeaponLayer").Field<&AutoSetWeaponLayer::curLayerIdx>("curLayerIdx");
  r.Register<TrailHandler>("TrailHandler")
      .Reference<&TrailHandler::_trail>("_trail")
      .Reference<&TrailHandler::_line>("_line");
  r.Register<Summoner>("Summoner").Reference<&Summoner::firePoint>("firePoint");
  r.Register<WaypointMover>("WaypointMover")
      .Field<&WaypointMover::points>("points")
      .Field<&WaypointMover::speed>("speed")
      .Field<&WaypointMover::loop>("loop");
  r.Register<Emitter>("Emitter").Reference<&Emitter::SPM>("SPM");
  r.Register<Lightline>("Lightline")
      .Reference<&Lightline::a>("a")
      .Reference<&Lightline::b>("b")
      .Reference<&Lightline::c>("c")
      .Reference<&Lightline::line>("line");
  r.Register<rotat>("rotat")
      .Field<&rotat::rotatspeed>("rotatspeed")
      .Reference<&rotat::rotatingobject>("rotatingobject");
  r.Register<ParticleSystemSpeed>("ParticleSystemSpeed");
  r.Register<RealTimeParticle>("RealTimeParticle");
  r.Register<UVAnimation>("UVAnimation")
      .Field<&UVAnimation::pauseTimer>("pauseTimer")
      .Field<&UVAnimation::uvDefaultTiling>("uvDefaultTiling")
      .Field<&UVAnimation::uvDefaultOffset>("uvDefaultOffset")
      .Field<&UVAnimation::uvOffsetSpeed>("uvOffsetSpeed")
      .Field<&UVAnimation::matDefaultColor>("matDefaultColor");
  r.Register<KvRenderQueue>("KvRenderQueue")
      .Field<&KvRenderQueue::sortOrder>("sortOrder")
      .Field<&KvRenderQueue::runOnlyOnce>("runOnlyOnce");
  r.Register<KvRenderQueueUI>("KvRenderQueueUI")
      .Field<&KvRenderQueueUI::sortOrder>("sortOrder")
      .Field<&KvRenderQueueUI::runOnlyOnce>("runOnlyOnce")
      .Reference<&KvRenderQueueUI::go>("go")
      .Field<&KvRenderQueueUI::layer>("layer");
  r.Register<RoleAnimEventListener>("RoleAnimEventListener")
      .Reference<&RoleAnimEventListener::m_animator>("m_animator");
  r.Register<UIRole>("UIRole").Field<&UIRole::defAnimName>("defAnimName").Reference<&UIRole::m_animator>("m_animator");
  r.Register<ParticleAndAnimation>("ParticleAndAnimation");
  r.Register<MarloMaterial>("MarloMaterial")
      .Field<&MarloMaterial::life>("life")
      .Field<&MarloMaterial::_TintColor>("_TintColor")
      .Field<&MarloMaterial::alphaCurve>("alphaCurve")
      .Field<&MarloMaterial::UVTile>("UVTile")
      .Field<&MarloMaterial::UVSpeed>("UVSpeed");
}

}  // namespace Tessel
