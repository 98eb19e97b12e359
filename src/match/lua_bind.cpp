// Match presentation for the scripts: the effect components the scripts drive (trail
// points, particle speed, fixed sorting orders, hit tips), the engine's world-space
// renderers and the materials they draw with (the Material class itself is the assets
// binder's), particle systems, the camera followers, the field-of-view switch, the curve
// mover and KvUtil's camera group.
#include "engine/content/material.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/line.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/trail.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "lua/binder.h"
#include "lua/shared_asset.h"
#include "match/curve_follow.h"
#include "match/curve_move.h"
#include "match/distance_based_fov.h"
#include "match/hit_tip_contral.h"
#include "match/kv_render_queue.h"
#include "match/kv_util_camera.h"
#include "match/particle_system_speed.h"
#include "match/role_anim_event_listener.h"
#include "match/trail_handler.h"
#include "match/translation_utility.h"
#include "match/ui_role.h"
#include "ui/kv_util_drop.h"

namespace lua::bind {

namespace {

using engine::Component;
using engine::LineRenderer;
using engine::Material;
using engine::ParticleSystem;
using engine::Renderer;
using engine::TrailRenderer;

// Materials come from scripts as the handles their loads gave them; the renderer shares the
// material behind the handle (nil clears it).
std::shared_ptr<Material> OwnMaterial(Renderer& r) { return r.material(); }
void SetOwnMaterial(Renderer& r, Material* m) { r.SetMaterial(SharedAsset(m)); }
void SetSharedMaterial(Renderer& r, Material* m) { r.SetSharedMaterial(SharedAsset(m)); }

void Play0(ParticleSystem& p) { p.Play(); }
void Play1(ParticleSystem& p, bool children) { p.Play(children); }
void Stop0(ParticleSystem& p) { p.Stop(); }
void Stop1(ParticleSystem& p, bool children) { p.Stop(children); }
void Clear0(ParticleSystem& p) { p.Clear(); }
void Simulate1(ParticleSystem& p, float t) { p.Simulate(t); }
void Simulate3(ParticleSystem& p, float t, bool children, bool restart) { p.Simulate(t, children, restart); }

void ShowTip(Tessel::HitTipContral& tip, const glm::vec3& pos, engine::Transform* root) { tip.Show(pos, root); }

using Tessel::CurveFollow;
using Tessel::CurveMainFollow;
using Tessel::CurveMove;
using Tessel::DistanceBasedFOV;
using Tessel::TranslationUtility;

void BindCameras(State& s) {
  Class<CurveFollow>(s, "CurveFollow")
      .Base<engine::Component>("Component")
      .Method<&CurveFollow::SetSpeed>("SetSpeed")
      .Method<&CurveFollow::SetFightSpeed>("SetFightSpeed")
      .Method<&CurveFollow::Init>("Init")
      .Field<&CurveFollow::targetA>("targetA")
      .Field<&CurveFollow::targetB>("targetB")
      .Field<&CurveFollow::curve>("curve")
      .Field<&CurveFollow::followSpeed>("followSpeed")
      .Field<&CurveFollow::moveVal>("moveVal")
      .Field<&CurveFollow::minSpeed>("minSpeed")
      .Field<&CurveFollow::maxBackSpeed>("maxBackSpeed")
      .Field<&CurveFollow::maxSpeed>("maxSpeed");
  Class<CurveMainFollow>(s, "CurveMainFollow")
      .Base<engine::Component>("Component")
      .Method<&CurveMainFollow::RefSpeed>("RefSpeed")
      .Method<&CurveMainFollow::Init>("Init")
      .Field<&CurveMainFollow::targetA>("targetA")
      .Field<&CurveMainFollow::curve>("curve")
      .Field<&CurveMainFollow::followSpeed>("followSpeed")
      .Field<&CurveMainFollow::moveVal>("moveVal")
      .Field<&CurveMainFollow::minSpeed>("minSpeed")
      .Field<&CurveMainFollow::maxBackSpeed>("maxBackSpeed")
      .Field<&CurveMainFollow::maxSpeed>("maxSpeed");
  Class<CurveMove>(s, "CurveMove")
      .Base<engine::Component>("Component")
      .Method<&CurveMove::StartMove>("StartMove")
      .Method<&CurveMove::StartMoveToTarget>("StartMoveToTarget")
      .Method<&CurveMove::StartJumpToTarget>("StartJumpToTarget")
      .Method<&CurveMove::EndMove>("EndMove")
      .Field<&CurveMove::move_curves>("move_curves")
      .Field<&CurveMove::HeroType>("HeroType");
  Class<DistanceBasedFOV>(s, "DistanceBasedFOV")
      .Base<engine::Component>("Component")
      .Method<&DistanceBasedFOV::InitOfv>("InitOfv")
      .Method<&DistanceBasedFOV::Init>("Init")
      .Method<&DistanceBasedFOV::SetAnimEnable>("SetAnimEnable")
      .Method<&DistanceBasedFOV::SetFollowFlag>("SetFollowFlag")
      .Field<&DistanceBasedFOV::objectA>("objectA")
      .Field<&DistanceBasedFOV::objectB>("objectB")
      .Field<&DistanceBasedFOV::minDistance>("minDistance")
      .Field<&DistanceBasedFOV::minFOV>("minFOV")
      .Field<&DistanceBasedFOV::maxFOV>("maxFOV")
      .Field<&DistanceBasedFOV::smoothTime>("smoothTime")
      .Field<&DistanceBasedFOV::curve>("curve");
  // A registry slot's class; its operations are C++ only (KvUtil.SetTranslation drives it).
  Class<TranslationUtility>(s, "TranslationUtility").Base<engine::Component>("Component");

  StaticClass(s, "KvUtil")
      .StaticField<&KvUtil::battleCamera>("battleCamera")
      .StaticField<&KvUtil::FightCam>("FightCam")
      .StaticField<&KvUtil::MainFightCam>("MainFightCam")
      .StaticField<&KvUtil::utility>("utility")
      .StaticField<&KvUtil::curveFlollow>("curveFlollow")
      .StaticField<&KvUtil::dbFov>("dbFov")
      .StaticField<&KvUtil::rawImage>("rawImage")
      .StaticField<&KvUtil::rawSize>("rawSize")
      .StaticField<&KvUtil::rawWidth>("rawWidth")
      .StaticField<&KvUtil::rawheight>("rawheight")
      .Static<&KvUtil::SetBattleCamera>("SetBattleCamera")
      .Static<&KvUtil::SetSceneCamFox>("SetSceneCamFox")
      .Static<&KvUtil::InitFight>("InitFight")
      .Static<&KvUtil::InitMainFight>("InitMainFight")
      .Static<&KvUtil::SetCamFollowSpeed>("SetCamFollowSpeed")
      .Static<&KvUtil::SetFightCamFollowSpeed>("SetFightCamFollowSpeed")
      .Static<&KvUtil::InitCurveFollow>("InitCurveFollow")
      .Static<&KvUtil::InitFightCamFox>("InitFightCamFox")
      .Static<&KvUtil::SetFightCamAnimState>("SetFightCamAnimState")
      .Static<&KvUtil::SetTranslation>("SetTranslation");
}

}  // namespace

void Match(State& s) {
  BindCameras(s);
  Class<Renderer>(s, "Renderer")
      .Base<Component>("Component")
      .Field<&Renderer::sortingLayerName>("sortingLayerName")
      .Field<&Renderer::sortingOrder>("sortingOrder")
      .Property<&Renderer::sharedMaterial, &SetSharedMaterial>("sharedMaterial")
      .Property<&OwnMaterial, &SetOwnMaterial>("material");
  Class<engine::MeshRenderer>(s, "MeshRenderer").Base<Renderer>("Renderer");
  Class<engine::ParticleSystemRenderer>(s, "ParticleSystemRenderer").Base<Renderer>("Renderer");
  Class<TrailRenderer>(s, "TrailRenderer")
      .Base<Renderer>("Renderer")
      .Field<&TrailRenderer::time>("time")
      .Field<&TrailRenderer::emitting>("emitting")
      .Property<&TrailRenderer::positionCount>("positionCount")
      .Method<&TrailRenderer::Clear>("Clear");
  Class<LineRenderer>(s, "LineRenderer")
      .Base<Renderer>("Renderer")
      .Property<&LineRenderer::positionCount, &LineRenderer::SetPositionCount>("positionCount")
      .Method<&LineRenderer::SetPosition>("SetPosition")
      .Method<&LineRenderer::GetPosition>("GetPosition");
  Class<ParticleSystem>(s, "ParticleSystem")
      .Base<Component>("Component")
      .Method<&Play0>("Play")
      .Method<&Play1>("Play")
      .Method<&Stop0>("Stop")
      .Method<&Stop1>("Stop")
      .Method<&Clear0>("Clear")
      .Method<&Simulate1>("Simulate")
      .Method<&Simulate3>("Simulate")
      .Property<&ParticleSystem::isPlaying>("isPlaying")
      .Property<&ParticleSystem::particleCount>("particleCount")
      .Property<&ParticleSystem::maxParticles, &ParticleSystem::SetMaxParticles>("maxParticles")
      .Field<&ParticleSystem::simulationSpeed>("simulationSpeed")
      .Field<&ParticleSystem::looping>("loop");

  Class<Tessel::TrailHandler>(s, "TrailHandler")
      .Base<Component>("Component")
      .Method<&Tessel::TrailHandler::AddLinePoint>("AddLinePoint")
      .Field<&Tessel::TrailHandler::_trail>("_trail")
      .Field<&Tessel::TrailHandler::_line>("_line");
  Class<Tessel::ParticleSystemSpeed>(s, "ParticleSystemSpeed")
      .Base<Component>("Component")
      .Method<&Tessel::ParticleSystemSpeed::SetSpeed>("SetSpeed");
  using Tessel::RoleAnimEventListener;
  Class<RoleAnimEventListener>(s, "RoleAnimEventListener")
      .Base<Component>("Component")
      .Method<&RoleAnimEventListener::RegisterMoveStart>("RegisterMoveStart")
      .Method<&RoleAnimEventListener::RegisterMoveEnd>("RegisterMoveEnd")
      .Method<&RoleAnimEventListener::RegisterBeHit>("RegisterBeHit")
      .Method<&RoleAnimEventListener::RegisterAnimEnd>("RegisterAnimEnd")
      .Method<&RoleAnimEventListener::RegisterAtkBreak>("RegisterAtkBreak")
      .Method<&RoleAnimEventListener::OnMoveStart>("OnMoveStart")
      .Method<&RoleAnimEventListener::OnMoveEnd>("OnMoveEnd")
      .Method<&RoleAnimEventListener::OnAttack>("OnAttack")
      .Method<&RoleAnimEventListener::OnAnimEnd>("OnAnimEnd")
      .Method<&RoleAnimEventListener::OnAtkBreak>("OnAtkBreak")
      .Method<&RoleAnimEventListener::RemoveListener>("RemoveListener")
      .Method<&RoleAnimEventListener::GetCurAnimPram>("GetCurAnimPram");
  Class<Tessel::UIRole>(s, "UIRole").Base<Component>("Component").Method<&Tessel::UIRole::SetDefAnim>("SetDefAnim");
  Class<Tessel::KvRenderQueueUI>(s, "KvRenderQueueUI")
      .Base<Component>("Component")
      .Field<&Tessel::KvRenderQueueUI::sortOrder>("sortOrder")
      .Field<&Tessel::KvRenderQueueUI::runOnlyOnce>("runOnlyOnce")
      .Field<&Tessel::KvRenderQueueUI::go>("go")
      .Field<&Tessel::KvRenderQueueUI::layer>("layer");
  // Not among the operations the scripts were meant to drive, but a tip pool kept by the
  // scripts has to show its tips and name its retrieve function's time.
  Class<Tessel::HitTipContral>(s, "HitTipContral")
      .Base<Component>("Component")
      .Static<&Tessel::HitTipContral::Init>("Init")
      .Method<&ShowTip>("Show")
      .ReadOnlyField<&Tessel::HitTipContral::isUpdate>("isUpdate");
}

}  // namespace lua::bind
