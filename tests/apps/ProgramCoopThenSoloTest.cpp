// A co-op game left for the main menu, then a solo game: the main menu's Leaderboards offer the solo board,
// its Play starts one hero (no second player's HUD), and the run makes one row on the solo board and none on
// the two players' board, with the time its summary showed; the main menu's Play starts a campaign level of
// one hero too.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "cv/LocalizationManager.h"
#include "screens/menus/LeaderboardsManager.h"
#include "screens/menus/ScreenLeaderboards.h"
#include "ui/UIComp.h"
#include "ui/UICompTextbox.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
std::string Text(const char* screen, const char* comp)
{
    Screen* found = Screen::FindScreen(screen);
    UIComp* text = found != nullptr ? found->GetComp(comp) : nullptr;
    return text != nullptr ? ScreenManager::GetCompText(text).CStr() : "";
}

// The rows a board holds once the Leaderboards screen has asked for them (the local store answers within
// frames).
void CountRows(programtest::ScriptedRun& script, const char* category, int* rows)
{
    auto waited = std::make_shared<int>(0);
    script.Do(std::string("the rows of ") + category,
              [category, rows, waited]
              {
                  *rows = LeaderboardsManager::Get().GetList(category, 0)->GetCount();
                  return ++*waited > 60;
              });
}

// Player 1 on the keyboard and mouse and player 2 on the pad join a co-op game, then the world map's X leaves
// it for the main menu.
void JoinCoopAndLeaveForTheMainMenu(ProgramRun& program, programtest::ScriptedRun& script, int pad, int& coopPlayers)
{
    // The steps run after this returns: what they use is captured by value.
    ProgramRun* run = &program;
    int* joined = &coopPlayers;
    script.ReachMainMenu();
    // Player 1 on the keyboard and mouse, player 2 with the pad's A (join, then accept).
    script.Click("PlayCoop");
    script.WaitTop("CharacterSelectionCoop");
    script.Click("Player_1");
    script.Click("AcceptButton_1");
    for (int i = 0; i < 2; ++i)
    {
        script.Wait(10);
        script.Do("pad A down", [=] { return run->GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, true), true; });
        script.Wait(4);
        script.Do("pad A up", [=] { return run->GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, false), true; });
    }
    script.WaitTop("WorldMap");
    script.Do("two players joined", [=] { return (*joined = GameDirector::Get().GetNumberOfPlayers()) == 2; });
    // The map's X leaves co-op for the main menu: the mouse moved shows it (a gamepad's map hides it).
    script.Do("mouse moved", [=] { return run->MouseMove(600.0f, 300.0f), true; });
    script.Wait(5);
    script.Do("mouse moved", [=] { return run->MouseMove(620.0f, 320.0f), true; });
    script.Wait(30);
    script.ClickAt("the map's X", [](float* x, float* y) { return programtest::ControlCentre("close", x, y); });
    script.WaitTop("MainMenu");
}
} // namespace

TEST(ProgramCoop, AfterCoopTheMainMenusSurvivalIsASoloGameWithOneRow)
{
    ProgramRun run;
    const int pad = run.AttachGamepad();
    ASSERT_GE(pad, 0) << "no virtual gamepad";
    programtest::ScriptedRun script(run);
    int coopPlayers = 0;
    JoinCoopAndLeaveForTheMainMenu(run, script, pad, coopPlayers);
    script.Click("Leaderboards");
    script.WaitTop("Leaderboards");
    std::string board;
    script.Do("the board offered", [&] { return !(board = Text("Leaderboards", "player_count_button")).empty(); });
    // A player who finds another board chooses Solo, as its button offers.
    script.Do("Solo chosen",
              [&]
              {
                  if (Text("Leaderboards", "player_count_button") == "Solo")
                  {
                      return true;
                  }
                  float x = 0.0f;
                  float y = 0.0f;
                  if (ProgramRun::TopScreenReady() && ProgramRun::FindTopComp("Prev", &x, &y))
                  {
                      run.MouseDown(x, y);
                      run.MouseUp(x, y);
                  }
                  return false;
              });
    script.Click("Play");
    int players = -1;
    bool secondHero = true;
    bool secondPanel = true;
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
            secondHero = director.GetPlayerActor(1, false) != nullptr;
            Screen* stage = Screen::FindScreen("Stage");
            UIComp* panel = stage != nullptr ? stage->GetComp("player_ui_1") : nullptr;
            secondPanel = panel != nullptr && panel->IsVisible();
            return true;
        },
        3000);
    script.Wait(60);
    script.Do("every hero falls",
              [&]
              {
                  GameDirector& director = GameDirector::Get();
                  for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
                  {
                      SOActor* hero = director.GetPlayerActor(i, false);
                      if (hero != nullptr && hero->IsAlive())
                      {
                          hero->stage->DealDamage(nullptr, hero, 0, 1.0e6f);
                      }
                  }
                  return true;
              });
    script.Do("the summary", [] { return ProgramRun::TopScreenName() == "LevelEnded"; }, 3000);
    std::string summaryClock;
    script.Do("the summary's clock",
              [&]
              {
                  Screen* summary = Screen::FindScreen("LevelEnded");
                  auto* clock =
                      summary != nullptr ? dynamic_cast<UICompTextbox*>(summary->GetComp("time_elapsed")) : nullptr;
                  summaryClock = clock != nullptr ? clock->displayText.CStr() : "";
                  return !summaryClock.empty();
              });
    // The summary's Leaderboards: its cards clicked through first.
    auto clicks = std::make_shared<int>(0);
    script.Do(
        "the summary's Leaderboards",
        [&, clicks]
        {
            float x = 0.0f;
            float y = 0.0f;
            if (ProgramRun::TopScreenName() == "Leaderboards")
            {
                return true;
            }
            if (!programtest::TopAtRest() || ++*clicks % 20 != 0 || ProgramRun::TopScreenName() != "LevelEnded")
            {
                return false;
            }
            if (!programtest::ControlCentre("leaderboards", &x, &y))
            {
                x = 640.0f;
                y = 360.0f;
            }
            run.MouseMove(x, y);
            run.MouseDown(x, y);
            run.MouseUp(x, y);
            return false;
        },
        6000);
    std::string boardAfter;
    script.Do("the board shown", [&] { return !(boardAfter = Text("Leaderboards", "player_count_button")).empty(); });
    int soloRows = -1;
    int pairRows = -1;
    CountRows(script, "survival_1", &soloRows);
    std::string rowClock;
    script.Do("the row's clock",
              [&]
              {
                  SurvivalScoreDetails details;
                  cv_leaderboard_score_t* row = LeaderboardsManager::Get().GetList("survival_1", 0)->GetEntry(1);
                  const char* text = row != nullptr && details.Decode(row)
                                         ? LocalizationManager::GetInstance()->FormatTime(details.playTimeMs)
                                         : nullptr;
                  rowClock = text != nullptr ? text : "";
                  return true;
              });
    script.Click("Next");
    CountRows(script, "survival_2", &pairRows);
    const int code = run.Run([&](int frame) { return script(frame); }, 30000);

    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ") on " << ProgramRun::TopScreenName();
    EXPECT_EQ(coopPlayers, 2);
    EXPECT_EQ(board, "Solo") << "the main menu's Leaderboards still count the co-op players";
    EXPECT_EQ(players, 1) << "Solo started with more than one player";
    EXPECT_FALSE(secondHero) << "a second hero in a solo run";
    EXPECT_FALSE(secondPanel) << "the second player's HUD in a solo run";
    EXPECT_EQ(boardAfter, "Solo");
    EXPECT_EQ(soloRows, 1) << "the solo run is not one row on the solo board";
    EXPECT_EQ(pairRows, 0) << "the solo run is on the two players' board";
    // One clock for the run: the row's time is the summary's.
    EXPECT_FALSE(summaryClock.empty());
    EXPECT_EQ(rowClock, summaryClock);
}

// The main menu's Play after co-op: the campaign level has one hero, without the second player's HUD (its
// weapon icon stood in the next solo level).
TEST(ProgramCoop, AfterCoopTheMainMenusPlayStartsACampaignLevelOfOnePlayer)
{
    ProgramRun run;
    const int pad = run.AttachGamepad();
    ASSERT_GE(pad, 0) << "no virtual gamepad";
    programtest::ScriptedRun script(run);
    int coopPlayers = 0;
    JoinCoopAndLeaveForTheMainMenu(run, script, pad, coopPlayers);
    script.Do("the tutorial won",
              []
              {
                  Profile* profile = ProfileManager::Get().GetActiveProfile();
                  for (const char* key : {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2"})
                  {
                      profile->SetValue("LEVEL_COMPLETED", key, "completed", "1");
                  }
                  return true;
              });
    script.Click("Play");
    script.WaitTop("WorldMap");
    script.Do("Stone Gate", [] { return ProgramRun::StartCampaignLevel(1, 0), true; });
    int players = -1;
    bool secondHero = true;
    bool secondPanel = true;
    script.Do(
        "the campaign level",
        [&]
        {
            GameDirector& director = GameDirector::Get();
            if (ProgramRun::TopScreenName() != "Stage" || ProgramRun::Hero() == nullptr)
            {
                return false;
            }
            players = director.GetNumberOfPlayers();
            secondHero = director.GetPlayerActor(1, false) != nullptr;
            Screen* stage = Screen::FindScreen("Stage");
            UIComp* panel = stage != nullptr ? stage->GetComp("player_ui_1") : nullptr;
            secondPanel = panel != nullptr && panel->IsVisible();
            return true;
        },
        3000);
    const int code = run.Run([&](int frame) { return script(frame); }, 20000);

    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ") on " << ProgramRun::TopScreenName();
    EXPECT_EQ(coopPlayers, 2);
    EXPECT_EQ(players, 1) << "the campaign level started with more than one player";
    EXPECT_FALSE(secondHero) << "a second hero in a solo level";
    EXPECT_FALSE(secondPanel) << "the second player's HUD in a solo level";
}
