/*
 * Registers the match's camera and movement component types in the shared registry, once per
 * registry.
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
  // CurveFollow stands for the whole set: it is registered first, and if it is present the other
  // eight are skipped too.
  if (r.Contains("CurveFollow")) return;
  r.Register<CurveFollow>();
  r.Register<CurveMainFollow>();
  r.Register<DistanceBasedFOV>();
  r.Register<CurveMove>();
  r.Register<TranslationUtility>();
  r.Register<ReverseTranslationUtility>();
  r.Register<Localmove>();
  r.Register<LookAtCamera>();
  r.Register<MouseMoveandScale>();
}

}  // namespace Tessel
