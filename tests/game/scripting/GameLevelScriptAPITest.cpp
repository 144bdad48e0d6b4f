// The game script API's level flow and player functions through scripts: goals, pause, forfeit, editor test
// plays, bad arguments, and perks and powerups queued on actors that belong to no player.
#include <string>

#include "StageApiTestSupport.h"
#include "rules/director/GameDirector.h"

using namespace scripttest;

namespace
{
// Calls the level and player functions from script text and reads their effect from the global
// director, the stage or an actor's message queue. Scripts that should be accepted are followed by
// a check that nothing was reported, while ExpectOneReport covers calls that must give exactly one
// message. Goals, the lost flag and the level switches live in the shared director, so TearDown
// clears it before the fixture goes down.
class GameLevelScriptAPITest : public StageApiFixture
{
  protected:
    void TearDown() override
    {
        GameDirector::Get().Clear();
        StageApiFixture::TearDown();
    }

    // Exactly one report is allowed, so a snippet passed here should have a single mistake. The
    // count is asserted before Reports()[0] is read, because the list may be empty.
    void ExpectOneReport(const std::string& code, const char* text)
    {
        ClearCaptured();
        Run(code);
        ASSERT_EQ(Reports().size(), 1u) << code << "\n" << AllReports();
        EXPECT_EQ(Reports()[0], std::make_pair(1, std::string(text))) << code;
    }
};

TEST_F(GameLevelScriptAPITest, GoalsPauseAndForfeit)
{
    GameDirector& director = GameDirector::Get();
    // Equal goals are kept side by side, and completing one removes a single entry: boss, boss and
    // gate make three, less one boss leaves two. Completing an unknown goal or passing a number
    // changes nothing and is not reported.
    Run("Game_SetGameGoal(\"boss\"); Game_SetGameGoal(\"boss\"); Game_SetGameGoal(\"gate\");"
        "Game_CompleteGameGoal(\"boss\"); Game_CompleteGameGoal(\"never\"); Game_CompleteGameGoal(5);");
    EXPECT_EQ(director.GetGameGoalCount(), 2) << "one of the two equal goals is left";

    // Two pauses are undone by one resume, so the state is a plain flag and not a counter.
    Run("Game_SetPaused(true); Game_SetPaused(true);");
    EXPECT_TRUE(stage.IsPaused());
    Run("Game_SetPaused(false);");
    EXPECT_FALSE(stage.IsPaused());

    Run("Game_SetTutorialLevelCompleted();");
    EXPECT_TRUE(director.GetLevelState().tutorialGoalDone);

    EXPECT_EQ(Eval("Stage_IsTestingStageFromEditor()"), "false");
    stage.testingFromEditor = true;
    EXPECT_EQ(Eval("Stage_IsTestingStageFromEditor()"), "true");
    // The test play has to come first: the second call sets the lost flag, and the check for false
    // could not pass after that.
    Run("Game_EndGame();");
    EXPECT_FALSE(director.GetLevelState().lost) << "a test play goes back to the editor instead";
    stage.testingFromEditor = false;
    Run("Game_EndGame();");
    EXPECT_TRUE(director.GetLevelState().lost);
    EXPECT_FALSE(director.GetLevelState().won);
    // The expected value is a little under 3, and EXPECT_FLOAT_EQ accepts a difference of up to
    // four float steps.
    EXPECT_FLOAT_EQ(director.GetLevelState().endTimer, 2.9999990463256836f);
    EXPECT_TRUE(Reports().empty()) << AllReports();

    // Without a game mode waves and bosses are ignored.
    Run("Game_AddMonsterWave(3, 2.5); Game_SetBossTimer(10); Game_SetBossActor(1);");
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(GameLevelScriptAPITest, BadArguments)
{
    // Values are not converted between types: the integer 1 is no bool here, and in the next call
    // the text "3" is no integer.
    ExpectOneReport("Game_SetPaused(1);", "sqf_SetPaused - bad bool");
    ExpectOneReport("Meta_JumpToLevel(\"3\");", "sqf_JumpToLevel - bad integer");
    ExpectOneReport("Game_SetMetaDifficulty(\"hard\");", "sqf_SetMetaDifficulty - bad value");
    ExpectOneReport("Game_SetMechEnabled(null);", "sqf_SetMechEnabled - bad bool");
    ExpectOneReport("Game_SetTeleportEnabled(\"no\");", "sqf_SetTeleportEnabled - bad bool");
    ExpectOneReport("Game_IsMetaActive(4);", "sqf_IsMetaActive - bad id string");
    ExpectOneReport("Game_ChangeCrystals(\"5\");", "sqf_ChangeCrystals - bad int for amount");
    ExpectOneReport("Game_DropPerk(\"two\");", "DropPerk - bad integer");
    ExpectOneReport("Game_AddPerk(1, 2, true);", "AddPerk - bad string for perk id");
    // Leaving out the flag is reported in the same words as giving one of the wrong type.
    ExpectOneReport("Game_AddPerk(1, \"p\");", "AddPerk - bad bool for allow_duplicates");
    ExpectOneReport("Game_AddPowerup(1, \"speed\", true);", "sqf_AddPowerup - bad flow for duration");
    ExpectOneReport("Game_RemovePowerup(1, \"speed\", 1);",
                    "sqf_RemovePowerup - bad bool for remove_duplicates");
    // Jumps outside the chapter do nothing.
    ClearCaptured();
    Run("Meta_JumpToLevel(10); Meta_JumpToLevel(-1);");
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(GameLevelScriptAPITest, SwitchesAndPlayers)
{
    GameDirector& director = GameDirector::Get();
    // The script speaks of enabling, while the director stores the opposite, disabled and locked.
    // False from the script therefore becomes true in both fields, and enabling the mech again
    // clears its field.
    Run("Game_SetMechEnabled(false); Game_SetTeleportEnabled(false);");
    EXPECT_TRUE(director.GetLevelParameters().mechDisabled);
    EXPECT_TRUE(director.GetLevelParameters().teleportLocked);
    Run("Game_SetMechEnabled(true);");
    EXPECT_FALSE(director.GetLevelParameters().mechDisabled);
    EXPECT_EQ(Eval("Game_IsAnyPlayerDead()"), "false") << "no players, none dead";
    Run("Game_ReviveRandomPlayer(); Game_ReviveAllPlayers(); Game_DropPerk(2);");
    EXPECT_TRUE(Reports().empty()) << "no player_1 marker: nothing is dropped\n" << AllReports();
}

TEST_F(GameLevelScriptAPITest, PerksAndPowerupsOfOtherActorsAreQueued)
{
    SOActor* monster = CreateActor(kMonster, Vector3{50, 50, 0});
    ASSERT_NE(monster, nullptr);
    Run("m <- " + HandleOf(monster) + ";");
    // A new actor may already have messages waiting, so the new ones are found relative to this
    // count.
    int before = monster->GetNumberOfQueuedMessages();
    // The third call names an actor that does not exist. It adds no message and no report, which
    // is why the count grows by two.
    Run("Game_AddPerk(m, \"tough\", false); Game_AddPowerup(m, \"speed\", 5, true); Game_AddPerk(999, \"x\", "
        "true);");
    ASSERT_EQ(monster->GetNumberOfQueuedMessages(), before + 2);
    const StageMessage& perk = monster->messages[before];
    // A queued command is an index into the global word table, so the expected word is looked up
    // there and not compared as text.
    EXPECT_EQ(perk.command, CommandWordTable::Global().FindIndex("add_perk_upgrade"));
    EXPECT_STREQ(perk.text.CStr(), "tough");
    // The script passed false for allow_duplicates and the message carries true, so this field is
    // not a plain copy of that argument.
    EXPECT_TRUE(perk.flag);
    const StageMessage& powerup = monster->messages[before + 1];
    EXPECT_EQ(powerup.command, CommandWordTable::Global().FindIndex("add_powerup_upgrade"));
    EXPECT_STREQ(powerup.text.CStr(), "speed");
    EXPECT_FLOAT_EQ(powerup.amount, 0.0f) << "the duration is not part of the message";
    EXPECT_TRUE(Reports().empty()) << AllReports();
}
} // namespace
