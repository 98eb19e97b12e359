// Match presentation for the scripts: the camera followers, the field-of-view switch, the curve
// mover, the effect components the scripts drive (trail points, particle speed, fixed sorting
// orders, hit tips, animation events) and KvUtil's camera group. The engine's renderers,
// cameras and particle systems are bound by the binding layer (lua/engine_render_bind.cpp).
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "lua/binder.h"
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

namespace lua::bind {

void Match(State& s) {
  using namespace Tessel;
  Bind<CurveFollow>(s, "CurveFollow");
  Bind<CurveMainFollow>(s, "CurveMainFollow");
  Bind<CurveMove>(s, "CurveMove");
  Bind<DistanceBasedFOV>(s, "DistanceBasedFOV");
  // A registry slot's class (KvUtil.SetTranslation drives it).
  Bind<TranslationUtility>(s, "TranslationUtility");
  Bind<TrailHandler>(s, "TrailHandler");
  Bind<ParticleSystemSpeed>(s, "ParticleSystemSpeed");
  Bind<RoleAnimEventListener>(s, "RoleAnimEventListener");
  Bind<UIRole>(s, "UIRole");
  Bind<KvRenderQueueUI>(s, "KvRenderQueueUI");
  // Not among the operations the scripts were meant to drive, but a tip pool kept by the
  // scripts has to show its tips and name its retrieve function's time.
  Bind<HitTipContral>(s, "HitTipContral");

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

}  // namespace lua::bind
