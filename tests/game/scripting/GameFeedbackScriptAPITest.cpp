// The game script API's feedback, HUD and developer functions through scripts: looping sounds without sound
// data, tooltips, arrows and shakes with their messages, slow motion, component lookups on an empty screen
// stack, random integers, extension calls, leaderboards, and the whole API in its listing order.
#include <string>

#include "StageApiTestSupport.h"
#include "cv/Font.h"
#include "rules/director/GameDirector.h"

using namespace scripttest;

namespace
{
class GameFeedbackScriptAPITest : public StageApiFixture
{
  protected:
    void TearDown() override
    {
        GameDirector::Get().Clear();
        StageApiFixture::TearDown();
    }

    // The list is the complete expectation: an empty one asserts that the code reports nothing,
    // and an extra or missing report fails as surely as a wrong text. The count is asserted first
    // because the loop then indexes Reports() by position. A failed ASSERT leaves only this
    // helper; the calling test goes on with its next line.
    void ExpectReports(const std::string& code, std::initializer_list<const char*> texts)
    {
        // Without this, reports from an earlier Run in the same test would be counted against this
        // snippet.
        ClearCaptured();
        Run(code);
        ASSERT_EQ(Reports().size(), texts.size()) << code << "\n" << AllReports();
        int i = 0;
        for (const char* text : texts)
        {
            EXPECT_EQ(Reports()[i++], std::make_pair(1, std::string(text))) << code;
        }
    }
};

TEST_F(GameFeedbackScriptAPITest, LoopingSoundsTooltipsArrowsAndShakes)
{
    SOActor* monster = CreateActor(kMonster, Vector3{50, 50, 0});
    ASSERT_NE(monster, nullptr);
    // The script global m holds the actor's handle, so every later snippet in this test can name
    // the actor.
    Run("m <- " + HandleOf(monster) + ";");
    // Without sound data there is no loop to start: always an integer, 0 here.
    EXPECT_EQ(Eval("Game_StartLoopingSound(m, \"a\", \"b\", \"c\")"), "0");
    EXPECT_EQ(Eval("Game_StartLoopingSound(999, \"a\", \"b\", \"c\")"), "0");
    // Stopping loops that were never started, and pausing when nothing plays, has to stay quiet.
    Run("Game_StopLoopingSound(0); Game_StopLoopingSound(77); Game_PauseLoopingSounds(); "
        "Game_ContinueLoopingSounds();");
    EXPECT_TRUE(Reports().empty()) << AllReports();

    // With the text and scale left out, the message is about the object index, although m is a
    // valid handle. The calls after it pass all their arguments, so there the message names the
    // one that is wrong.
    ExpectReports("Game_AddTooltip(m);", {"GetStageObject - bad stage object index"});
    ExpectReports("Game_AddTooltip(m, 5, 1);", {"sqf_AddTooltip - bad tooltip text"});
    ExpectReports("Game_AddTooltip(m, \"hi\", \"big\");", {"sqf_AddTooltip - bad scale"});
    ExpectReports("Game_RemoveTooltip(\"m\");", {"GetStageObject - bad stage object index"});
    ExpectReports("Game_AddTargetArrow(m);", {"GetStageObject - bad stage object index"});
    ExpectReports("Game_AddTargetArrow(m, \"big\");", {"sqf_AddTargetArrow - bad scale"});
    ExpectReports("Game_AddTooltip(999, \"hi\", 1); Game_RemoveTooltip(999); Game_AddTargetArrow(999, 1);",
                  {});
    // Two valid numbers are given, yet the first parameter is the one reported when an argument is
    // missing. With three arguments the report names the wrong one: the string "2" is the
    // frequency, null the duration.
    ExpectReports("Game_ShakeScreen(1, 2);", {"sqf_ShakeScreen - bad amplitude"});
    ExpectReports("Game_ShakeScreen(1, \"2\", 3);", {"sqf_ShakeScreen - bad frequency"});
    ExpectReports("Game_ShakeScreen(1, 2, null);", {"sqf_ShakeScreen - bad duration"});

    GameDirector& director = GameDirector::Get();
    // The count below is absolute, so dilations already in the shared director have to go first.
    director.RemoveAllTimeDilations();
    ClearCaptured();
    // The second call has a string where a number belongs. Unlike the shake function it gives no
    // message, so the only trace is that the director holds one dilation and not two.
    Run("Game_AddTimeDilation(\"slow\", 2, 0.5); Game_AddTimeDilation(\"bad\", \"2\", 0.5);");
    ASSERT_EQ(director.GetTimeDilations().Count(), 1) << "a bad argument ends the call silently";
    EXPECT_STREQ(director.GetTimeDilations()[0].name.CStr(), "slow");
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(GameFeedbackScriptAPITest, HudFunctionsWithoutScreens)
{
    EXPECT_EQ(Eval("Game_GetCompScreenPositionY(\"nothing\")"), "null");
    EXPECT_TRUE(Reports().empty()) << AllReports();
    ExpectReports("Game_GetCompScreenPositionY(1);", {"sqf_GetCompScreenPositionX - bad comp_name"});
    ExpectReports("Game_AddUIMessage(null);", {"sqf_AddUIMessage - bad message"});
    // Messages every wave in one font take the font once, not once a message.
    static int loads = 0;
    // The lambda below captures nothing, so the counter and the font have to be static for it to
    // reach them.
    static cv_font_t font = {};
    // Every entry except LoadFont stays zero, so code that called another one through this table
    // without checking it would crash.
    cv_graphics_api_t graphics = {};
    graphics.LoadFont = [](const char*) -> cv_font_t*
    {
        ++loads;
        return &font;
    };
    cv_graphics_api_t* saved = api.graphics;
    api.graphics = &graphics;
    ClearCaptured();
    Run("for (local i = 0; i < 5; i++) Game_AddUIMessage(\"wave\", \"fonts/hudmessage\");");
    // The table is a local variable: api.graphics must not keep pointing to it once the test
    // returns. Restoring comes before the checks and before the meter call, which expects to run
    // without it.
    api.graphics = saved;
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(Reports().empty()) << AllReports();
    // Only x, y and progress: four reports, and the meter is still drawn (here without graphics).
    ExpectReports("UI_DrawProgressMeter(1, 2, 0.5);",
                  {"sqf_DrawProgressMeter - bad value", "bmp_bar_empty - bad comp name",
                   "sqf_DrawProgressMeter - bad value", "sqf_DrawProgressMeter - bad value"});
    // Only the second argument has the wrong type, so there is one report, and the unknown name
    // "none" adds none.
    ExpectReports("UI_DrawEpicPerk(\"none\", \"x\", 2, 1, 1);", {"sqf_DrawEpicPerk - bad x coordinate"});
    // The first bad argument does not end this call: both are checked, and both are reported in
    // order.
    ExpectReports("UI_DrawEpicPerkComp(1, 2);",
                  {"sqf_DrawEpicPerk - bad comp name", "sqf_DrawEpicPerk - bad perk_id"});
    ExpectReports("UI_SetComponentTransform(\"none\"); UI_SetComponentTransform(3);", {});
    // Only the type is pinned here; the value is left open.
    EXPECT_EQ(Eval("typeof UI_GetUIScale()"), "float");
}

TEST_F(GameFeedbackScriptAPITest, DeveloperFunctions)
{
    // The start values lie outside the range on the far side, so the first draw sets both: a first
    // 4 gives lo = 4 and hi = 4. The check covers the bounds only and does not ask that each
    // number from 1 to 6 turns up.
    Run("lo <- 100; hi <- -100; for (local i = 0; i < 200; i++) { local r = m_randi(1, 6);"
        " if (r < lo) lo = r; if (r > hi) hi = r; }");
    EXPECT_EQ(Eval("lo >= 1 && hi <= 6"), "true");
    EXPECT_EQ(Eval("m_randi(4, 4)"), "4");
    Run("lo <- 100; hi <- -100; for (local i = 0; i < 200; i++) { local r = m_randi(9, 4);"
        " if (r < lo) lo = r; if (r > hi) hi = r; }");
    EXPECT_EQ(Eval("lo >= 4 && hi <= 9"), "true") << "reversed bounds answer within them";
    // Reversed neighbours are the narrowest reversed range. The function wrapper is there because
    // Eval takes an expression, while the draw has to be kept in a local to be compared twice.
    EXPECT_EQ(Eval("(function() { local r = m_randi(5, 4); return r == 4 || r == 5; })()"), "true");
    ExpectReports("m_randi(\"1\", 6);", {"sqf_m_randi - bad integer for 'from' value"});
    ExpectReports("m_randi(1, 2.5, \"6\");", {"sqf_m_randi - bad integer for 'to' value"});

    EXPECT_EQ(Eval("CV_CallExtension(\"Locale\")"), "null");
    EXPECT_EQ(Eval("CV_IsDeveloperModeActive()"), "false");
    // Switching the flag between two calls shows that the function reads it on each call. It is
    // put back so that the rest of the test runs with the mode off.
    Capture().developerMode = true;
    EXPECT_EQ(Eval("CV_IsDeveloperModeActive()"), "true");
    Capture().developerMode = false;
    ExpectReports("Leaderboards_ShowNativeView();", {"sqf_ShowNativeLeaderboardView - bad category"});
    EXPECT_EQ(Eval("Leaderboards_IsNativeViewSupported()"), "false");
    ExpectReports("Leaderboards_LoginLocalUsers(); Game_UnlockAll(); DM_ReleaseDatabase(\"nothing.xml\");",
                  {});
}

TEST_F(GameFeedbackScriptAPITest, TheWholeApiInItsListingOrder)
{
    static const char* const kOrder[] = {"Game_CreateProjectile",
                                         "Game_DealDamage",
                                         "Game_AddImpactToEnemies",
                                         "Game_DealDamageToActors",
                                         "Game_QueryActorsInRadiusNotInFriendGroup",
                                         "Game_QueryActorsInSectorNotInFriendGroup",
                                         "Game_QueryActorsInRadiusInFriendGroup",
                                         "Game_QueryMarkersById",
                                         "Game_CreateOwnedActor",
                                         "Game_SpawnLocalEffect",
                                         "Game_PlayAnimation",
                                         "Game_StopAnimation",
                                         "Game_DropPerk",
                                         "Cheat_SkipLevel",
                                         "Cheat_DoupleXP",
                                         "Cheat_GodMode",
                                         "Game_GetCurrentHealth",
                                         "Game_GetMaxHealth",
                                         "Game_HealActor",
                                         "Game_AddPerk"};
    // The position is found by comparing registration pointers, and everything below is relative
    // to it, so functions registered ahead of this API do not disturb the test.
    const ScriptFunctionRegistration* first = manager.FindFunction(kOrder[0]);
    ASSERT_NE(first, nullptr);
    int start = -1;
    for (int i = 0; i < manager.GetFunctionCount(); ++i)
    {
        start = manager.GetFunction(i) == first ? i : start;
    }
    ASSERT_GE(start, 0);
    // Index start + 99 is read below. With start at 40, for example, that is index 139, which
    // needs a count of at least 140.
    ASSERT_GE(manager.GetFunctionCount(), start + 100);
    for (int i = 0; i < (int)(sizeof(kOrder) / sizeof(kOrder[0])); ++i)
    {
        EXPECT_STREQ(manager.GetFunction(start + i)->name.CStr(), kOrder[i]);
    }
    // This is the hundredth function counted from the first. Functions between the named ones and
    // this one are not checked by name, but adding or removing one there shifts this entry and
    // fails the test.
    EXPECT_STREQ(manager.GetFunction(start + 99)->name.CStr(), "Leaderboards_ShowNativeView");
    const ScriptFunctionRegistration* next = manager.FindFunction("Meta_JumpToNextLevel");
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->parameters, "r");
    EXPECT_STREQ(next->returnType, "void");
    // The name is matched exactly as spelled, here and in kOrder, so a registration under another
    // spelling fails both checks.
    const ScriptFunctionRegistration* godMode = manager.FindFunction("Cheat_DoupleXP");
    ASSERT_NE(godMode, nullptr);
    EXPECT_STREQ(godMode->help, "doubles your current XP");
}
} // namespace
