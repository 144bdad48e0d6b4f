// The game script API's information maps and counters: the weapon damage estimate and map from weapon files,
// kill counters without a profile, and the bad-argument messages.
#include <string>

#include "StageApiTestSupport.h"
#include "actors/behaviors/BehaviorTable.h"

using namespace scripttest;

namespace
{
class GameInfoScriptAPITest : public StageApiFixture
{
  protected:
    void SetUp() override
    {
        StageApiFixture::SetUp();
        Actors_RegisterBehaviors(&AIBehaviorRegistry::Global());
        AIBehaviorRegistry::Global().InitializePrototypes();
    }
    void TearDown() override
    {
        AIBehaviorRegistry::Global().Clear();
        StageApiFixture::TearDown();
    }

    void ExpectOneReport(const std::string& code, const char* text)
    {
        ClearCaptured();
        Run(code);
        ASSERT_EQ(Reports().size(), 1u) << code << "\n" << AllReports();
        EXPECT_EQ(Reports()[0], std::make_pair(1, std::string(text))) << code;
    }
};

TEST_F(GameInfoScriptAPITest, WeaponDamageEstimate)
{
    // Two projectiles of 15 a shot, a clip of 10, no spread: 300 over 10 x 0.1 + 2 seconds.
    float exact = 0.0f;
    EXPECT_FLOAT_EQ(GameScript_ComputeWeaponDPS("scripting/actors/weapons/twin.xml", &exact), 100.0f);
    EXPECT_NEAR(exact, 100.0f, 1e-3f);
    // A spread of 0.8 halves k: 10 percent of half the damage is lost.
    EXPECT_FLOAT_EQ(GameScript_ComputeWeaponDPS("scripting/actors/weapons/twin-wide.xml", &exact), 95.0f);
    EXPECT_FLOAT_EQ(GameScript_ComputeWeaponDPS(kMonster, &exact), 0.0f) << "no behaviours, no damage";
    EXPECT_FLOAT_EQ(exact, 0.0f);
}

TEST_F(GameInfoScriptAPITest, WeaponMap)
{
    Run("w <- Game_GetWeaponInfo(\"scripting/actors/weapons/twin.xml\");");
    EXPECT_EQ(Eval("w.id"), "scripting/actors/weapons/twin.xml");
    EXPECT_EQ(Eval("w.clip_size"), "10");
    EXPECT_EQ(Eval("w.reload_time"), "2");
    EXPECT_EQ(Eval("w.dps"), "100");
    EXPECT_EQ(Eval("w.icon"), "");
    EXPECT_EQ(Eval("typeof w.dps"), "string");
    // A short id is looked up under actors/weapons/.
    Run("s <- Game_GetWeaponInfo(\"no-such-gun\");");
    EXPECT_EQ(Eval("s.id"), "actors/weapons/no-such-gun.xml");
    EXPECT_EQ(Eval("s.clip_size"), "1") << "raised to at least 1";
    ExpectOneReport("Game_GetWeaponInfo(1);", "sqf_GetWeaponInfo - bad id");
}

TEST_F(GameInfoScriptAPITest, CountersAndMissingDefinitions)
{
    EXPECT_EQ(Eval("Game_GetKillCount(\"actors/monsters/crab.xml\")"), "0") << "no profile, no kills";
    EXPECT_EQ(Eval("Game_GetKillLevelRequirements(\"actors/monsters/crab.xml\", 3)"), "900")
        << "a base of 100 times the level squared";
    EXPECT_EQ(Eval("Game_GetMetaInfo(\"nothing\")"), "null");
    EXPECT_EQ(Eval("Game_GetGadgetInfo(\"nothing\").len()"), "0") << "an empty table for an unknown id";
    ExpectOneReport("Game_GetKillCount(3);", "sqf_GetKillLevelRequirements - bad monster_type");
    ExpectOneReport("Game_GetKillLevelRequirements(null, 1);",
                    "sqf_GetKillLevelRequirements - bad monster_type");
    ExpectOneReport("Game_GetGadgetInfo(2);", "sqf_GetGadgetInfo - bad id");
    ExpectOneReport("Game_GetMetaInfo(2);", "sqf_GetMetaInfo - bad id");
    ExpectOneReport("Quests_GetDescription(\"a\");", "sqf_GetQuestDescription - bad integer");
}
} // namespace
