// The first level's HUD as the program shows it on the shipped content: the hero's panel with the weapon's
// image appears on screen, the level title is announced, and the health ring around the hero follows its
// hit points.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "UiWalk.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/core/SOActor.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "screens/level/Hud.h"
#include "ui/UIComp.h"
#include "ui/UICompEmitter.h"
#include "ui/UICompImage.h"
#include "ui/UISet.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
struct HudSeen
{
    int reachedLevel = 0;
    int panelVisible = 0;
    int weaponVisible = 0;
    float weaponBox[4] = {};
    int titleShown = 0;
    float ringBefore = 0.0f;
    float ringAfter = 0.0f;
    // The Stage screen's emitters the HUD plays its effects on, and the glow under the level bar.
    int emittersFound = 0;
    int glowFound = 0;
    int messageMotes = 0;
    int titleHasFont = 0;
    int controlsTold = 0;
};

const char* const kHudEmitters[] = {"MessageEmitter", "lock_emitter", "level_up_emitter"};

void LookAtTheHud(HudSeen* seen)
{
    // A machine without a language (LANG=C): the game still has its fonts.
    setenv("LANG", "C", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    ProgramRun run;
    bool started = false;
    uint32_t hurtAt = 0;
    run.Run(
        [&](int)
        {
            std::string top = ProgramRun::TopScreenName();
            if (!started)
            {
                if (top == "MainMenu" || top == "Intro")
                {
                    ProgramRun::StartCampaignLevel(0, 0);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || top != "Stage")
            {
                return true;
            }
            uint32_t now = hero->stage->GetTime();
            for (const HudMessage& message : Hud::Get().GetMessages())
            {
                seen->titleShown |= message.kind == 6 && message.text.Equals("First Embers") ? 1 : 0;
                seen->titleHasFont |= message.kind == 6 && message.font != nullptr ? 1 : 0;
                seen->controlsTold |=
                    message.kind == 5 && strstr(message.text.CStr(), "WASD: move") != nullptr ? 1 : 0;
            }
            if (Screen* stage = Screen::FindScreen("Stage"))
            {
                int found = 0;
                for (const char* name : kHudEmitters)
                {
                    found += stage->GetComp<UICompEmitter>(name) != nullptr ? 1 : 0;
                }
                seen->emittersFound = found;
                auto* glow = stage->GetComp<UICompImage>("level_bar_shader");
                seen->glowFound = glow != nullptr && glow->bitmap != nullptr ? 1 : 0;
                auto* motes = stage->GetComp<UICompEmitter>("MessageEmitter");
                seen->messageMotes |= motes != nullptr && motes->effect != nullptr && motes->emitting ? 1 : 0;
            }
            ActorAIPlayer* brain = dynamic_cast<ActorAIPlayer*>(hero->ai);
            if (brain == nullptr || now < 2000u)
            {
                return true;
            }
            if (hurtAt == 0)
            {
                Screen* stage = Screen::FindScreen("Stage");
                UIComp* panel = stage != nullptr ? stage->GetComp("player_ui_0") : nullptr;
                UIComp* weapon = stage != nullptr ? stage->GetComp("player_0_weapon") : nullptr;
                seen->panelVisible = panel != nullptr && panel->IsVisible() ? 1 : 0;
                if (weapon != nullptr)
                {
                    seen->weaponVisible = weapon->IsVisible() ? 1 : 0;
                    UIPoint at = weapon->GetTopLeft();
                    seen->weaponBox[0] = at.x;
                    seen->weaponBox[1] = at.y;
                    seen->weaponBox[2] = weapon->width;
                    seen->weaponBox[3] = weapon->height;
                }
                seen->ringBefore = brain->healthRing.shownValue / brain->healthRing.max;
                // The hero down to 40 % of its hit points, as blows would leave it.
                hero->properties.hitPoints = 0.4f * hero->properties.maxHitPoints;
                hurtAt = now;
                return true;
            }
            if (now < hurtAt + 1500u)
            {
                return true;
            }
            seen->ringAfter = brain->healthRing.shownValue / brain->healthRing.max;
            seen->reachedLevel = 1;
            return false;
        },
        4000);
}
} // namespace

TEST(LevelHud, TheHerosPanelTitleAndHealthRingShowInTheFirstLevel)
{
    HudSeen seen;
    ASSERT_TRUE(programtest::RunInChild<HudSeen>(LookAtTheHud, &seen));
    ASSERT_EQ(seen.reachedLevel, 1);
    EXPECT_EQ(seen.panelVisible, 1);
    EXPECT_EQ(seen.weaponVisible, 1);
    // The blaster's silhouette at its own size, inside the 1280x720 screen.
    EXPECT_GT(seen.weaponBox[2], 16.0f);
    EXPECT_GT(seen.weaponBox[3], 16.0f);
    EXPECT_GE(seen.weaponBox[0], 0.0f);
    EXPECT_GE(seen.weaponBox[1], 0.0f);
    EXPECT_LE(seen.weaponBox[0] + seen.weaponBox[2], 1280.0f);
    EXPECT_LE(seen.weaponBox[1] + seen.weaponBox[3], 720.0f);
    EXPECT_EQ(seen.titleShown, 1) << "the level title is announced";
    EXPECT_EQ(seen.titleHasFont, 1) << "the level title is drawn in a font";
    EXPECT_EQ(seen.controlsTold, 1) << "the first level says how to move, aim and fire";
    EXPECT_NEAR(seen.ringBefore, 1.0f, 1e-3f);
    EXPECT_NEAR(seen.ringAfter, 0.4f, 1e-3f) << "the health ring follows the hit points";
    EXPECT_EQ(seen.emittersFound, 3) << "MessageEmitter, lock_emitter and level_up_emitter in ui/Stage.xml";
    EXPECT_EQ(seen.glowFound, 1) << "level_bar_shader shows its glow";
    EXPECT_EQ(seen.messageMotes, 1) << "motes rise under the announced level title";
}

namespace
{
struct QuitSeen
{
    int paused = 0;
    int asked = 0;
    float underPause = 0.0f;
    float underQuestion = 0.0f;
    int pausePanelCovered = 0;
};

// How much of the level shows through the screens over it: each full-screen cover above the Stage screen
// lets through what its opacity leaves.
float LevelShowingThrough()
{
    ScreenManager& manager = GetScreenManager();
    float share = 1.0f;
    for (const std::string& name : programtest::ScreenStack())
    {
        Screen* screen = Screen::FindScreen(name.c_str());
        if (screen == nullptr || name == "Stage")
        {
            return screen != nullptr ? share : 0.0f;
        }
        if (screen->hidesScreensBelow)
        {
            return 0.0f;
        }
        for (int i = 0; screen->uiSet != nullptr && i < screen->uiSet->GetNumComps(); ++i)
        {
            UIComp* comp = screen->uiSet->GetCompByIndex(i);
            if (comp != nullptr && comp->type == UICOMP_RECTANGLE && comp->IsVisible() &&
                comp->width >= (float)manager.width && comp->height >= (float)manager.height)
            {
                share *= 1.0f - comp->color.a * comp->GetEffectiveAlpha();
            }
        }
    }
    return 0.0f;
}

bool Inside(UIComp* inner, UIComp* outer)
{
    UIPoint a = inner->GetTopLeft();
    UIPoint b = outer->GetTopLeft();
    return a.x >= b.x && a.y >= b.y && a.x + inner->width <= b.x + outer->width &&
           a.y + inner->height <= b.y + outer->height;
}

void AskToQuit(QuitSeen* seen)
{
    ProgramRun run;
    bool started = false;
    int rest = 0;
    programtest::HeldClick click;
    int escapes = 0;
    float x = 0.0f, y = 0.0f;
    run.Run(
        [&](int frame)
        {
            std::string top = ProgramRun::TopScreenName();
            if (!started)
            {
                if (top == "MainMenu" || top == "Intro")
                {
                    ProgramRun::StartCampaignLevel(0, 0);
                    started = true;
                }
                return true;
            }
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (top != "PauseMenu" && top != "QuitLevelConfirm")
            {
                if (hero != nullptr && hero->stage != nullptr && hero->stage->GetTime() > 2000u &&
                    rest > 10 && escapes < 3 && frame % 60 == 0)
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                    ++escapes;
                }
                return true;
            }
            if (rest < 10)
            {
                return true;
            }
            if (top == "PauseMenu")
            {
                seen->paused = 1;
                seen->underPause = LevelShowingThrough();
                if (programtest::ControlCentre("Quit", &x, &y))
                {
                    click.Begin(run, x, y, frame);
                    return true;
                }
                return false;
            }
            seen->asked = 1;
            seen->underQuestion = LevelShowingThrough();
            Screen* pause = Screen::FindScreen("PauseMenu");
            Screen* question = Screen::FindScreen("QuitLevelConfirm");
            UIComp* pausePanel = pause != nullptr ? pause->GetComp("frame") : nullptr;
            UIComp* questionPanel = question != nullptr ? question->GetComp("frame") : nullptr;
            seen->pausePanelCovered =
                pausePanel != nullptr && questionPanel != nullptr && Inside(pausePanel, questionPanel) ? 1
                                                                                                       : 0;
            return false;
        },
        6000);
}
} // namespace

// "Quit to main menu" asks over the paused level: the level stays in sight as dim as the pause menu leaves
// it (a second cover blacked it out), and the question's panel hides the pause menu's.
TEST(LevelHud, TheQuitQuestionKeepsThePausedLevelInSight)
{
    QuitSeen seen;
    ASSERT_TRUE(programtest::RunInChild<QuitSeen>(AskToQuit, &seen));
    ASSERT_EQ(seen.paused, 1);
    ASSERT_EQ(seen.asked, 1);
    EXPECT_GT(seen.underPause, 0.2f);
    EXPECT_NEAR(seen.underQuestion, seen.underPause, 1e-3f);
    EXPECT_EQ(seen.pausePanelCovered, 1);
}
