/*
 * Ties the members of the camera and movement components to the names that template data uses for
 * them, one chained registration per type. Reference entries are members that point at other
 * objects, Field entries hold tuning values. The strings are the contract with the data: a C++
 * member can be renamed if its string stays, but changing a string cuts off data that uses the old
 * one.
 */
#include "match/match_camera_components.h"

#include "engine/core/component_registry.h"
#include "match/curve_follow.h"
#include "match/curve_move.h"
#include "match/distance_based_fov.h"
#include "match/localmove.h"
#include "match/look_at_camera.h"
#include "match/mouse_move_and_scale.h"
#include "match/translation_utility.h"

namespace Tessel {

void RegisterMatchCameraComponents() {
  auto& r = engine::ComponentRegistry::Get();
  // CurveFollow is registered first, so its presence stands for the whole set. Keep the tested
  // name in step with the registrations below if they are reordered.
  if (r.Contains("CurveFollow")) return;
  r.Register<CurveFollow>("CurveFollow")
      .Reference<&CurveFollow::targetA>("targetA")
      .Reference<&CurveFollow::targetB>("targetB")
      .Field<&CurveFollow::curve>("curve")
      .Field<&CurveFollow::followSpeed>("followSpeed")
      .Field<&CurveFollow::moveVal>("moveVal")
      .Field<&CurveFollow::minSpeed>("minSpeed")
      .Field<&CurveFollow::maxBackSpeed>("maxBackSpeed")
      .Field<&CurveFollow::maxSpeed>("maxSpeed")
      .Field<&CurveFollow::isFollow>("isFollow");
  // Has the same tuning names as CurveFollow but no targetB and no isFollow.
  r.Register<CurveMainFollow>("CurveMainFollow")
      .Reference<&CurveMainFollow::targetA>("targetA")
      .Field<&CurveMainFollow::curve>("curve")
      .Field<&CurveMainFollow::followSpeed>("followSpeed")
      .Field<&CurveMainFollow::moveVal>("moveVal")
      .Field<&CurveMainFollow::minSpeed>("minSpeed")
      .Field<&CurveMainFollow::maxBackSpeed>("maxBackSpeed")
      .Field<&CurveMainFollow::maxSpeed>("maxSpeed");
  r.Register<DistanceBasedFOV>("DistanceBasedFOV")
      .Reference<&DistanceBasedFOV::objectA>("objectA")
      .Reference<&DistanceBasedFOV::objectB>("objectB")
      .Field<&DistanceBasedFOV::minDistance>("minDistance")
      .Field<&DistanceBasedFOV::minFOV>("minFOV")
      .Field<&DistanceBasedFOV::maxFOV>("maxFOV")
      .Field<&DistanceBasedFOV::smoothTime>("smoothTime")
      .Field<&DistanceBasedFOV::curve>("curve")
      .Field<&DistanceBasedFOV::isUpdate>("isUpdate");
  r.Register<CurveMove>("CurveMove")
      .Field<&CurveMove::move_curves>("move_curves")
      .Field<&CurveMove::HeroType>("HeroType");
  // The three members are inherited from CurveTranslation. The state of a running shift, such as
  // currentTime and isTranslating, is not registered because Begin sets it on each trigger.
  r.Register<TranslationUtility>("TranslationUtility")
      .Field<&TranslationUtility::curve>("curve")
      .Field<&TranslationUtility::duration>("duration")
      .Field<&TranslationUtility::distance>("distance");
  r.Register<ReverseTranslationUtility>("ReverseTranslationUtility")
      .Field<&ReverseTranslationUtility::curve>("curve")
      .Field<&ReverseTranslationUtility::duration>("duration")
      .Field<&ReverseTranslationUtility::distance>("distance");
  r.Register<Localmove>("Localmove")
      .Field<&Localmove::xspeed>("xspeed")
      .Field<&Localmove::yspeed>("yspeed")
      .Reference<&Localmove::Targettransform>("Targettransform");
  r.Register<LookAtCamera>("LookAtCamera").Reference<&LookAtCamera::mCamera>("mCamera");
  // Takes no fields: the map edges are static, and the pan limits are worked out in OnStart.
  r.Register<MouseMoveandScale>("MouseMoveandScale");
}

}  // namespace Tessel
