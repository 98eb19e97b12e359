#pragma once
// The camera group of KvUtil: the match's camera registry and the set-up operations through
// which the scripts wire the match cameras and movers. Each slot counts as set while the
// object it holds exists; InitFight and InitMainFight refuse to overwrite a live one. The
// main match camera slot (MainFightCam) is the drop group's (ui/kv_util_drop.h), which reads it;
// FightCam and mainFightCanvas are the conversions' slots (ui/kv_util_slots.h).
#include "engine/core/object.h"
#include "ui/kv_util_slots.h"

namespace engine {
class Camera;
class Canvas;
class RawImage;
class SceneObject;
class Transform;
}  // namespace engine
namespace Tessel {
class CurveFollow;
class DistanceBasedFOV;
class TranslationUtility;
}  // namespace Tessel

namespace KvUtil {

inline engine::Ref<engine::Camera> battleCamera;
inline engine::Ref<Tessel::TranslationUtility> utility;
inline engine::Ref<Tessel::CurveFollow> curveFlollow;
inline engine::Ref<Tessel::DistanceBasedFOV> dbFov;
inline engine::Ref<engine::RawImage> rawImage;
inline float rawSize = 0;
inline float rawWidth = 0;
inline float rawheight = 0;

// The camera of objCam becomes battleCamera and the input manager's world camera, once.
void SetBattleCamera(engine::SceneObject* objCam);
void SetSceneCamFox(engine::Transform* cameraTran, int val);
void InitFight(engine::Transform* tran, engine::Transform* CamTran);
void InitMainFight(engine::Transform* CamTran, engine::Transform* rawtran, engine::Transform* canvas);
void SetCamFollowSpeed(float dis, bool isBack);
void SetFightCamFollowSpeed(float dis, float time);
void InitCurveFollow(bool canFlollow);
void InitFightCamFox(float minVal, float maxVal, bool isFixFov, bool canPlayAnim);
void SetFightCamAnimState(bool isEnable);
void SetTranslation(bool isLeft);

}  // namespace KvUtil
