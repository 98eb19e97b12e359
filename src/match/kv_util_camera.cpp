/*
 * Fills the camera slots from the objects the scripts hand in, then forwards later calls to
 * whatever the slots hold. The Init calls for the slots come first: while a slot is empty, or once
 * its object is gone, the operations that use it do nothing. SetSceneCamFox works on the transform
 * it is given and needs no slot.
 */
#include "match/kv_util_camera.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "match/curve_follow.h"
#include "match/distance_based_fov.h"
#include "match/translation_utility.h"
#include "ui/kv_input_mgr.h"
#include "ui/kv_util_drop.h"

namespace KvUtil {

using Tessel::CurveFollow;
using Tessel::DistanceBasedFOV;
using Tessel::TranslationUtility;

namespace {
// Null for a null transform or one without the component, so a slot filled from it stays empty.
template <class T>
T* On(engine::Transform* t) {
  return t ? t->sceneObject()->GetComponent<T>() : nullptr;
}
}  // namespace

void SetBattleCamera(engine::SceneObject* objCam) {
  if (battleCamera || !objCam) return;
  battleCamera = objCam->GetComponent<engine::Camera>();
  // Copied even when objCam has no camera; both are then null and the next call tries again.
  Tessel::KvInputMgr::mWorlCamera = battleCamera;
}

void SetSceneCamFox(engine::Transform* cameraTran, int val) {
  if (auto* cam = On<engine::Camera>(cameraTran)) cam->SetFieldOfView(static_cast<float>(val));
}

void InitFight(engine::Transform* tran, engine::Transform* CamTran) {
  if (!utility) utility = On<TranslationUtility>(tran);
  // The follower alone decides for all three camera slots: if CamTran has none, the next call
  // fetches all three again.
  if (!curveFlollow) {
    curveFlollow = On<CurveFollow>(CamTran);
    dbFov = On<DistanceBasedFOV>(CamTran);
    FightCam = On<engine::Camera>(CamTran);
  }
}

void InitMainFight(engine::Transform* CamTran, engine::Transform* rawtran, engine::Transform* canvas) {
  if (MainFightCam) return;
  MainFightCam = On<engine::Camera>(CamTran);
  rawImage = On<engine::RawImage>(rawtran);
  mainFightCanvas = On<engine::Canvas>(canvas);
  // Measured here and not again while MainFightCam lives, so a later resize of the image does not
  // show in these numbers.
  if (engine::RawImage* raw = rawImage.Get()) {
    rawSize = raw->transform()->localScale().x;
    rawWidth = raw->rectTransform()->rect().width;
    rawheight = raw->rectTransform()->rect().height;
  }
}

void SetCamFollowSpeed(float dis, bool isBack) {
  if (CurveFollow* f = curveFlollow.Get()) f->SetSpeed(dis, isBack);
}

void SetFightCamFollowSpeed(float dis, float time) {
  if (CurveFollow* f = curveFlollow.Get()) f->SetFightSpeed(dis, time);
}

void InitCurveFollow(bool canFlollow) {
  CurveFollow* f = curveFlollow.Get();
  // Without a follower the field-of-view flag keeps its value too.
  if (!f) return;
  f->isFollow = canFlollow;
  if (DistanceBasedFOV* d = dbFov.Get()) d->isUpdate = canFlollow;
}

void InitFightCamFox(float minVal, float maxVal, bool isFixFov, bool canPlayAnim) {
  if (DistanceBasedFOV* d = dbFov.Get()) d->Init(minVal, maxVal, isFixFov, canPlayAnim);
}

void SetFightCamAnimState(bool isEnable) {
  if (DistanceBasedFOV* d = dbFov.Get()) d->SetAnimEnable(isEnable);
}

void SetTranslation(bool isLeft) {
  if (TranslationUtility* u = utility.Get()) u->TriggerTranslation(isLeft);
}

}  // namespace KvUtil
