/*
 * Checks the match tuning values, the player cards and the fixed geometry by feeding JSON text to
 * the parsers and reading the public fields they fill. The tuning fields and the card list are
 * static, so they outlive a single test: the fixture resets the first around its tests, and the
 * card list test clears the second itself. A snapshot of the tuning fields shows whether a parse
 * touched more than it should. Rejected input has to leave earlier values standing.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "datatools/kv_class_registry.h"
#include "match/f_game_def.h"
#include "match/f_game_define.h"
#include "match/game_define.h"
#include "match/palyer_info_define.h"
#include "match/penalty_define.h"
#include "match/player_info_def.h"

namespace {

// Every field's value, in declaration order.
std::vector<float> AllFields() {
  std::vector<float> v;
// The list macro expands its argument once per field; only the name is used, so v gets the current
// value rather than the initial one, and a field added to the list joins the snapshot by itself.
#define COVE_TEST_COLLECT(name, value) v.push_back(FGameDef::name);
  COVE_FGAMEDEF_FIELDS(COVE_TEST_COLLECT)
#undef COVE_TEST_COLLECT
  return v;
}

// Resets before a test so that it starts from the initial values, and after it so that parsed
// values don't reach other tests in the same process.
class FGameDefineTest : public ::testing::Test {
 protected:
  void SetUp() override { FGameDef::Reset(); }
  void TearDown() override { FGameDef::Reset(); }
};

TEST_F(FGameDefineTest, InitialValues) {
  EXPECT_EQ(AllFields().size(), 106u);
  EXPECT_EQ(FGameDef::friendDis, 3.5f);
  EXPECT_EQ(FGameDef::DissIgnore52, 200.0f);
  EXPECT_EQ(FGameDef::passASpeed, -0.7f);
  EXPECT_EQ(FGameDef::ZhuAdd, -1.0f);
  EXPECT_EQ(FGameDef::PgetShoot, 50.0f);
  EXPECT_EQ(FGameDef::WuSpeedcifang, 0.0f);
  EXPECT_EQ(FGameDef::bDoorDiss, 0.0f);
}

TEST_F(FGameDefineTest, RenamedKeyChangesOnlyItsField) {
  std::vector<float> before = AllFields();
  FGameDefine::Parse(R"({"data":[{"Name":"passAddSpeed","Val":"-0.5"}]})");
  EXPECT_EQ(FGameDef::passASpeed, -0.5f);
  std::vector<float> after = AllFields();
  size_t changed = 0;
  // A true comparison adds 1. Both snapshots share one order, so equal indexes mean the same
  // field.
  for (size_t i = 0; i < after.size(); ++i) changed += before[i] != after[i];
  EXPECT_EQ(changed, 1u);
}

TEST_F(FGameDefineTest, KeysValuesAndOrder) {
  FGameDefine::Parse(R"({"data":[
      {"Name":"friendDis","Val":"7.25"},
      {"Name":"midShoot","Val":"12"},
      {"Name":"PmidShoot","Val":"99"},
      {"Name":"passASpeed","Val":"99"},
      {"Name":"shootAddSpeed","Val":" 1e1 "},
      {"Name":"aBall","Val":2},
      {"Name":"bBall"},
      {"Name":"Unknown","Val":"3"},
      {"Val":"4"},
      {"Name":"fbDis","Val":"1"},
      {"Name":"fbDis","Val":"2"}]})");
  EXPECT_EQ(FGameDef::friendDis, 7.25f);
  EXPECT_EQ(FGameDef::PmidShoot, 12.0f);   // only through "midShoot"
  EXPECT_EQ(FGameDef::passASpeed, -0.7f);  // "passASpeed" is not a key
  EXPECT_EQ(FGameDef::shootASpeed, 10.0f);
  // aBall starts at 100, so 0 shows the element was applied and not skipped.
  EXPECT_EQ(FGameDef::aBall, 0.0f);  // a numeric "Val" reads as "0"
  EXPECT_EQ(FGameDef::bBall, 0.0f);
  EXPECT_EQ(FGameDef::fbDis, 2.0f);  // a later element wins
}

TEST_F(FGameDefineTest, BadTextChangesNothing) {
  const char* bad[] = {
      "not json",
      R"({"nodata":[]})",
      R"({"data":{"Name":"fbDis"}})",
      R"({"data":[{"Name":"fbDis","Val":"9"},{"Name":"aBall","Val":"abc"}]})",
      R"({"data":[{"Name":"fbDis","Val":"1.5x"}]})",
  };
  for (const char* text : bad) {
    EXPECT_THROW(FGameDefine::Parse(text), KvJsonError) << text;
    // The fourth text holds a good fbDis of 9 ahead of the bad aBall, yet fbDis must still be 1.5:
    // one bad value cancels the whole text.
    EXPECT_EQ(FGameDef::fbDis, 1.5f) << text;
    EXPECT_EQ(FGameDef::aBall, 100.0f) << text;
  }
}

TEST(PlayerInfoDef, ParsesACard) {
  PlayerInfoDef card;
  card.Parse(nlohmann::ordered_json::parse(R"({
      "ID":1001,"Level":5,"JieLevel":"2","PosID":3,"QiuYiID":7,"DingSort":4,"DintSort":9,
      "Skills":[11,12,13],
      "FiveInfo":{"TOUQIU":60,"GK_SHOUKONGQIU":81,"CARD_ATTR_YUANSHE":5,"PUJIU":1.5}})"));
  EXPECT_EQ(card.CardID, 1001);
  EXPECT_EQ(card.Level, 5);
  EXPECT_EQ(card.JieLevel, 0);  // not an integer
  EXPECT_EQ(card.PosID, 3);
  EXPECT_EQ(card.QiuYiID, 7);
  // Filled from the key DingSort (4); the key DintSort (9) is not used.
  EXPECT_EQ(card.DintSort, 4);
  EXPECT_EQ(card.Skills, (std::array<int32_t, 10>{11, 12, 13, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(card.FiveInfo.CARD_ATTR_TOUQIU, 60);
  EXPECT_EQ(card.FiveInfo.CARD_ATTR_GK_SHOUKONGQIU, 81);
  // Keys in the JSON go without the CARD_ATTR_ prefix, so the prefixed one matches no field and
  // its 5 is dropped.
  EXPECT_EQ(card.FiveInfo.CARD_ATTR_YUANSHE, 0);
  EXPECT_EQ(card.FiveInfo.CARD_ATTR_PUJIU, 0);
}

TEST(PlayerInfoDef, TooManyOrBadSkillsAreErrors) {
  PlayerInfoDef card;
  card.CardID = 5;
  EXPECT_THROW(card.Parse(nlohmann::ordered_json::parse(R"({"ID":1,"Skills":[1,2,3,4,5,6,7,8,9,10,11]})")),
               KvJsonError);
  // ID 1 was valid, but the eleventh skill overflows the ten slots, so the card keeps its old 5.
  EXPECT_EQ(card.CardID, 5);
  EXPECT_THROW(card.Parse(nlohmann::ordered_json::parse(R"({"Skills":[1,"x"]})")), KvJsonError);
  card.Parse(nlohmann::ordered_json::parse(R"({"Skills":[1,2,3,4,5,6,7,8,9,10]})"));
  EXPECT_EQ(card.Skills[9], 10);
}

TEST(PalyerInfoDefine, EntriesByPositionReplacedInTurn) {
  PalyerInfoDefine::dic_playerInfos.clear();
  PalyerInfoDefine::Parse(R"([{"ID":10,"FiveInfo":{"JIASU":1}},{"ID":11},{"ID":12,"FiveInfo":{"JIASU":3}}])");
  ASSERT_EQ(PalyerInfoDefine::dic_playerInfos.size(), 3u);
  EXPECT_EQ(PalyerInfoDefine::dic_playerInfos[0].CardID, 10);
  EXPECT_EQ(PalyerInfoDefine::getFiveInfo(2).CARD_ATTR_JIASU, 3);

  PalyerInfoDefine::Parse(R"([{"ID":20,"FiveInfo":{"JIASU":7}}])");
  // Parsing overwrites by index and doesn't shrink the list: one new element replaces entry 0 of
  // three.
  ASSERT_EQ(PalyerInfoDefine::dic_playerInfos.size(), 3u);
  EXPECT_EQ(PalyerInfoDefine::dic_playerInfos[0].CardID, 20);
  EXPECT_EQ(PalyerInfoDefine::getFiveInfo(0).CARD_ATTR_JIASU, 7);
  EXPECT_EQ(PalyerInfoDefine::dic_playerInfos[1].CardID, 11);  // the tail stays
  EXPECT_EQ(PalyerInfoDefine::getFiveInfo(2).CARD_ATTR_JIASU, 3);
  EXPECT_THROW(PalyerInfoDefine::getFiveInfo(3), std::out_of_range);

  // A bad array changes nothing.
  EXPECT_THROW(PalyerInfoDefine::Parse(R"({"ID":1})"), KvJsonError);
  // Element 0 is good and element 1 has eleven skills; entry 0 must stay 20, so a good element is
  // not kept either.
  EXPECT_THROW(PalyerInfoDefine::Parse(R"([{"ID":30},{"Skills":[1,2,3,4,5,6,7,8,9,10,11]}])"), KvJsonError);
  EXPECT_EQ(PalyerInfoDefine::dic_playerInfos[0].CardID, 20);
}

TEST(MatchGeometry, InitialValues) {
  EXPECT_EQ(GameDefine::borderY1, -7.5f);
  EXPECT_EQ(GameDefine::goalPosDown, glm::vec3(0, -7.5f, 0));
  EXPECT_EQ(GameDefine::servePos1, glm::vec2(-0.58f, 0));
  EXPECT_EQ(GameDefine::cameraPos, glm::vec3(0, 0, -100));
  EXPECT_EQ(PenaltyDefine::playerPos, glm::vec3(-0.25f, 5.32f, 0));
  EXPECT_EQ(PenaltyDefine::cameraSize, 4.5f);
  PenaltyClass p;
  EXPECT_FALSE(p.isSucc);
}

}  // namespace
