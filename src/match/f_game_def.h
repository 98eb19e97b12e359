/*
 * One list of names and initial values is the source for the match tuning fields.
 * COVE_FGAMEDEF_FIELDS hands each row to whatever macro it is given, and FGameDef uses that to
 * declare one static float per row. The list macro stays defined after the struct, so an including
 * file can expand the same rows again for its own work on the fields. Values arrive by key:
 * FieldForKey turns a key into a pointer through which the caller writes the field. The fields are
 * shared by the whole program, so a write reaches every reader.
 */
#pragma once
// The football match logic's 106 tuning values (distances, speeds, weights and action
// probabilities), class-wide, with their initial values. FGameDefine.Parse fills them.
#include <string_view>

// X(name, initial value), in declaration order.
#define COVE_FGAMEDEF_FIELDS(X) \
  X(friendDis, 3.5f)            \
  X(fbDis, 1.5f)                \
  X(rivalDis, 1.0f)             \
  X(defendDis, 0.5f)            \
  X(ballDiss, 3.0f)             \
  X(doorDiss, 30.0f)            \
  X(passDis, 2.0f)              \
  X(stealDis, 0.5f)             \
  X(catchDis, 0.5f)             \
  X(mantomanDis, 5.0f)          \
  X(mantoballDis, 6.0f)         \
  X(bDoorDiss, 0.0f)            \
  X(Yballdiss, 0.0f)            \
  X(DianchangeSpeed, 0.0f)      \
  X(DefendrunDiss, 0.0f)        \
  X(Byballdiss, 0.0f)           \
  X(Myballdiss, 0.0f)           \
  X(Fyballdiss, 0.0f)           \
  X(Qianchang, 0.0f)            \
  X(LimitbDoor, 0.0f)           \
  X(Dmovediss, 100.0f)          \
  X(DissIgnore52, 200.0f)       \
  X(ShoulongF, 350.0f)          \
  X(ShoulongC, 180.0f)          \
  X(ShoulongB, 0.0f)            \
  X(aFriend, 5.0f)              \
  X(aRival, 3.0f)               \
  X(aDefend, 10.0f)             \
  X(aDoor, 5.0f)                \
  X(bDoor, 50.0f)               \
  X(cDoor, 5.0f)                \
  X(aBall, 100.0f)              \
  X(bBall, 200.0f)              \
  X(aBorder, 3.0f)              \
  X(aSuitable, 0.0f)            \
  X(aMantoman, 6.0f)            \
  X(aMantoball, 6.0f)           \
  X(aYuewei, 0.0f)              \
  X(dribblingSpeed, 3.2f)       \
  X(playerSpeed, 4.0f)          \
  X(passSpeed, 3.0f)            \
  X(shootSpeed, 4.0f)           \
  X(passASpeed, -0.7f)          \
  X(shootASpeed, -1.0f)         \
  X(GKspeed, 4.0f)              \
  X(outSpeed, 0.8f)             \
  X(pushSpeed, 2.0f)            \
  X(cornerSpeed, 3.0f)          \
  X(inGKSpeed, 0.0f)            \
  X(GKrenyifSpeed, 0.0f)        \
  X(ZhuSpeed, 1.0f)             \
  X(ZhuAdd, -1.0f)              \
  X(Pshoot, 30.0f)              \
  X(Pcrosssteal, 30.0f)         \
  X(Pcarrying, 30.0f)           \
  X(Ppass, 40.0f)               \
  X(Pcross, 30.0f)              \
  X(Ppasssteal, 5.0f)           \
  X(PmidShoot, 50.0f)           \
  X(PgetShoot, 50.0f)           \
  X(PminheadShoot, 0.0f)        \
  X(PminVolley, 0.0f)           \
  X(PbigTOShoot, 0.0f)          \
  X(PbigTOPass, 0.0f)           \
  X(PbigTOCarry, 0.0f)          \
  X(PbigTOCross, 0.0f)          \
  X(PbigVolley, 0.0f)           \
  X(PbigBanana, 0.0f)           \
  X(PfrontShoot, 0.0f)          \
  X(PfrontPass, 0.0f)           \
  X(PfrontCarry, 0.0f)          \
  X(PfrontCross, 0.0f)          \
  X(PbackPass, 0.0f)            \
  X(PbackCarry, 0.0f)           \
  X(PbackCross, 0.0f)           \
  X(Pshootinleast, 0.0f)        \
  X(Pshootinmost, 0.0f)         \
  X(Pshootbiaozhun, 0.0f)       \
  X(Pshootxishu, 0.0f)          \
  X(Pcarryduan, 0.0f)           \
  X(Pcarryduanleast, 0.0f)      \
  X(Pcarryduanmost, 0.0f)       \
  X(Pcarryduanxishu, 0.0f)      \
  X(Pcrossduan, 0.0f)           \
  X(Pcrossduanleast, 0.0f)      \
  X(Pcrossduanmost, 0.0f)       \
  X(Pcrossduanxishu, 0.0f)      \
  X(PshortPass, 0.0f)           \
  X(PshortPassleast, 0.0f)      \
  X(PshortPassmost, 0.0f)       \
  X(PshortPassxishu, 0.0f)      \
  X(Plongpass, 0.0f)            \
  X(Plongpassleast, 0.0f)       \
  X(Plongpassmost, 0.0f)        \
  X(Plongpassmostxishu, 0.0f)   \
  X(PGKpass, 0.0f)              \
  X(PGKpassleast, 0.0f)         \
  X(PGKpassmost, 0.0f)          \
  X(PGKpassxishu, 0.0f)         \
  X(crossMultiple, 0.0f)        \
  X(SpaceTime, 0.0f)            \
  X(SpaceTimeS, 0.0f)           \
  X(WuMostSpeed, 0.0f)          \
  X(WuMinSpeed, 0.0f)           \
  X(WuSpeedfenmu, 0.0f)         \
  X(WuSpeedcifang, 0.0f)

// There is no state per instance: the fields are static, so FGameDef::passSpeed is the same
// variable wherever it is read. Once a field has been overwritten, its initial value survives only
// in the list above. Rows that start at 0.0f hold zero until something sets them, which matters to
// a reader that divides by one.
struct FGameDef {
// The inline keyword lets these definitions stand in a header that several source files include
// while the program keeps one copy of each float. The row X(friendDis, 3.5f) becomes static inline
// float friendDis = 3.5f.
#define COVE_FGAMEDEF_DECLARE(name, value) static inline float name = value;
  // Each initial value is a literal, so no field depends on another being set first, and rows can
  // change places without changing a value.
  COVE_FGAMEDEF_FIELDS(COVE_FGAMEDEF_DECLARE)
#undef COVE_FGAMEDEF_DECLARE

  // The field a tuning key sets, or null. Keys are the field names, except "midShoot",
  // "passAddSpeed" and "shootAddSpeed", which set PmidShoot, passASpeed and shootASpeed
  // (whose own names are not keys).
  static float* FieldForKey(std::string_view key);
  // Puts every field back to its initial value.
  static void Reset();
};
