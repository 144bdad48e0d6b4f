// A level's summary goes on with the keyboard as its hint says: the hint names Enter beside the click and the
// gamepad's A, and Enter shows the next card as a click does.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "screens/level/ScreenLevelEnded.h"
#include "ui/UIComp.h"
#include "ui/UICompTextbox.h"
#include "world/Stage.h"

using programtest::ProgramRun;

TEST(ProgramSummaryKeys, EnterGoesOnThroughTheCardsAsTheHintSays)
{
    ProgramRun run;
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    script.StartALevelPastTheTutorial();
    script.Wait(30);
    // The level won (its summary has cards to go through).
    script.Do("the level won", [] { return GameDirector::Get().CompleteLevel(), true; });
    ScreenLevelEnded* summary = nullptr;
    std::string hint;
    BaseDisplay* before = nullptr;
    script.Do(
        "a card waiting for the player",
        [&]
        {
            summary = static_cast<ScreenLevelEnded*>(Screen::FindScreen("LevelEnded"));
            auto* shown =
                summary != nullptr ? dynamic_cast<UICompTextbox*>(summary->GetComp("continue_hint")) : nullptr;
            if (ProgramRun::TopScreenName() != "LevelEnded" || !programtest::TopAtRest() || shown == nullptr ||
                !shown->IsVisible())
            {
                return false;
            }
            hint = shown->displayText.CStr();
            before = summary->GetRunningCard();
            return before != nullptr;
        },
        3000);
    script.Key(SDLK_RETURN);
    bool wentOn = false;
    script.Do(
        "the next card", [&] { return (wentOn = summary->GetRunningCard() != before || summary->buttonsEnabled); },
        300);
    const int code = run.Run([&](int frame) { return script(frame); }, 20000);

    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ")";
    EXPECT_NE(hint.find("Enter"), std::string::npos) << hint;
    EXPECT_NE(hint.find("A"), std::string::npos) << hint;
    EXPECT_TRUE(wentOn) << "Enter did not go on";
}
