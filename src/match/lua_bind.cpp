// Match presentation classes for the scripts: the camera followers, the field-of-view
// switch, the curve mover and KvUtil's camera group.
#include "engine/render/camera.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "lua/binder.h"
#include "match/curve_follow.h"
#include "match/curve_move.h"
#include "match/distance_based_fov.h"
#include "match/kv_util_camera.h"
#include "match/translation_utility.h"
#include "ui/kv_util_drop.h"

namespace lua::bind {

void Match(State& s) {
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
      .StaticField<&KvUtil::mainFightCanvas>("mainFightCanvas")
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
