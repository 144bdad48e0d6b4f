// The co-op world map as its players find it: player 1 joined on the keyboard and mouse, player 2 with a
// pad's A (which is also the last press before the map). The map's X is there for player 1 without his first
// moving the mouse, and it leaves for the main menu; its Survival, once won, starts a run for both players. A
// developer joins the same way, without a warning box in his way.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "cv/DataManager.h"
#include "cv/LocalLeaderboards.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "world/Stage.h"

using programtest::ProgramRun;

TEST(ProgramCoopMap, TheKeyboardPlayerFindsTheMapsCloseButtonAfterThePadsAccept)
{
    ProgramRun run;
    const int pad = run.AttachGamepad();
    ASSERT_GE(pad, 0) << "no virtual gamepad";
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    script.JoinCoopWithTheMouseAndAPad(pad);
    script.Do("two players joined", [] { return GameDirector::Get().GetNumberOfPlayers() == 2; });
    script.Do("the map at rest", [] { return programtest::TopAtRest(); });
    script.Wait(30);
    bool closeShown = false;
    script.Do("the map's X looked for",
              [&]
              {
                  float x = 0.0f;
                  float y = 0.0f;
                  closeShown = programtest::ControlCentre("close", &x, &y);
                  return true;
              });
    script.QuickClickAt("the map's X", [](float* x, float* y) { return programtest::ControlCentre("close", x, y); });
    script.WaitTop("MainMenu");
    const int code = run.Run([&](int frame) { return script(frame); }, 8000);

    EXPECT_TRUE(closeShown) << "no close button on the co-op map";
    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ")";
}

// The join screen writes each slot's text itself, translated: in developer mode that raises no warning box on
// a text set on a localizable component (one per slot and change, each taking the next key or press).
TEST(ProgramCoop, ADeveloperJoinsCoopWithoutWarningsAboutTheSlotsTexts)
{
    ProgramRun run(programtest::DeveloperModeArgs());
    const int pad = run.AttachGamepad();
    ASSERT_GE(pad, 0) << "no virtual gamepad";
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    script.Click("PlayCoop");
    script.WaitTop("CharacterSelectionCoop");
    // Player 1 joins and accepts with Enter, player 2 with the pad's A.
    script.Key(SDLK_RETURN);
    script.Wait(10);
    script.Key(SDLK_RETURN);
    for (int i = 0; i < 2; ++i)
    {
        script.Wait(10);
        script.Do("pad A down", [&] { return run.GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, true), true; });
        script.Wait(4);
        script.Do("pad A up", [&] { return run.GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, false), true; });
    }
    script.WaitTop("WorldMap");
    const int code = run.Run([&](int frame) { return script(frame); }, 8000);

    int warnings = 0;
    for (const std::string& line : run.LogLines())
    {
        warnings += line.find("Setting dynamic text") != std::string::npos;
    }
    EXPECT_EQ(warnings, 0) << "warnings about the slots' texts";
    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ")";
}

// The map's Survival (won with the first chapter's levels) shows its note, whose Continue starts the run with
// the players who joined (the note once only pointed at an arena the map does not have); the run, submitted
// for each player, is one row on this computer's two players' board.
TEST(ProgramCoop, TheCoopMapsSurvivalStartsARunForBothPlayers)
{
    ProgramRun run;
    const int pad = run.AttachGamepad();
    ASSERT_GE(pad, 0) << "no virtual gamepad";
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("survival won",
              []
              {
                  UnlockManager::Get().UnlockUpTo(MetaGame::GetUnlockCount(MetaGame::FINAL_CHAPTER, 0, 0));
                  return true;
              });
    script.JoinCoopWithTheMouseAndAPad(pad);
    script.MoveTheMouseOverTheMap();
    script.Click("survival_shortcut");
    script.WaitTop("SurvivalNote");
    script.Click("button_2");
    int players = 0;
    bool survival = false;
    bool secondHero = false;
    script.Do(
        "the survival run",
        [&]
        {
            GameDirector& director = GameDirector::Get();
            if (ProgramRun::TopScreenName() != "Stage" || ProgramRun::Hero() == nullptr)
            {
                return false;
            }
            players = director.GetNumberOfPlayers();
            survival = director.GetLevelParameters().survival;
            secondHero = director.GetPlayerActor(1, false) != nullptr;
            return true;
        },
        3000);
    script.Wait(60);
    script.EveryHeroFallsToTheSummary();
    // The run's rows on this computer's two players' board (each player's score is submitted).
    int rows = -1;
    script.Do("the rows",
              [&]
              {
                  DMDatabase* board =
                      DataManager::GetEngineInstance()->GetDatabase(CV_LOCAL_LEADERBOARDS_FILE);
                  DMArray* category = board != nullptr ? board->GetArray("survival_2") : nullptr;
                  rows = category != nullptr ? category->GetNodeCount() : 0;
                  return true;
              });
    const int code = run.Run([&](int frame) { return script(frame); }, 15000);

    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ")";
    EXPECT_TRUE(survival) << "the map's Survival started no survival run";
    EXPECT_EQ(players, 2);
    EXPECT_TRUE(secondHero) << "no second hero in the co-op survival run";
    EXPECT_EQ(rows, 1) << "one co-op run is not one row on the two players' board";
}
