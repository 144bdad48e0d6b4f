// The mouse with no button held, through the shell's SDL mapping into the running game: menus hover under
// it, and nothing is pressed or clicked by moving.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "cv/Input.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UIComp.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
UIComp* TopComp(const char* name)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    return top != nullptr ? top->GetComp(name) : nullptr;
}

// The intro seen, so that the start goes straight to the main menu.
void SkipIntro()
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (ProgramRun::TopScreenName() == "Loading" && profile != nullptr)
    {
        profile->SetAcknowledged("INTRO", "FirstEntry", true);
    }
}

// A live shot of the hero or of something he carries (his gun).
bool HeroHasShot(SOActor* hero)
{
    for (int i = 0; i < hero->stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(hero->stage->GetActorByIndex(i));
        if (actor == nullptr || !actor->IsLive() || !actor->HasFlags(ACTOR_FLAG_PROJECTILE))
        {
            continue;
        }
        StageObject* owner = actor->owner.Get();
        if (owner == hero)
        {
            return true;
        }
        for (int k = 0; k < hero->GetNumberOfChildActors(); ++k)
        {
            if (owner != nullptr && owner == hero->GetChildActor(k))
            {
                return true;
            }
        }
    }
    return false;
}

// The angle between two headings, 0..pi.
float AngleBetween(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 2.0f * (float)M_PI);
    return d > (float)M_PI ? 2.0f * (float)M_PI - d : d;
}

bool MenuShown()
{
    Screen* top = GetScreenManager().PeekScreen(0);
    return top != nullptr && strcmp(top->GetName(), "MainMenu") == 0 && top->alpha >= 1.0f &&
           ProgramRun::TopScreenReady();
}
} // namespace

TEST(ProgramHover, TheIdleMouseHighlightsTheMenuButtonUnderItAndMovingAwayClearsIt)
{
    ProgramRun run;
    struct Seen
    {
        bool menu = false;
        bool hovered = false;     // pointer 0 hovered the button
        float hoverAmount = 0.0f; // the button's highlight after resting on it
        float pressAmount = 0.0f; // and its press look, which stays 0
        bool pressed = false;     // any component pressed on the way
        float afterAmount = 1.0f; // the button's highlight after moving off it
        bool leftIt = false;      // pointer 0 no longer hovers it
        std::string topAtEnd;
    } seen;
    int restFrom = -1;
    int awayFrom = -1;
    float x = 0;
    float y = 0;
    run.Run(
        [&](int frame)
        {
            SkipIntro();
            ScreenManager& manager = GetScreenManager();
            if (restFrom >= 0)
            {
                seen.pressed = seen.pressed || manager.pointers[0].pressedComp != nullptr ||
                               manager.pointers[0].buttonDown;
            }
            // Not Play: the keyboard's selector rests there from the start.
            UIComp* button = TopComp("Options");
            if (restFrom < 0)
            {
                if (!MenuShown() || button == nullptr || !ProgramRun::FindTopComp("Options", &x, &y))
                {
                    return frame < 4000;
                }
                seen.menu = true;
                // Over the button in a few steps, as a hand moves; no button is held.
                run.MouseMove(x - 200.0f, y - 150.0f);
                run.MouseMove(x - 60.0f, y - 10.0f);
                run.MouseMove(x, y);
                restFrom = frame;
                return true;
            }
            if (awayFrom < 0)
            {
                if (frame < restFrom + 30)
                {
                    return true;
                }
                seen.hovered = button != nullptr && manager.pointers[0].hoveredComp == button;
                seen.hoverAmount = button != nullptr ? button->hoverAmount : 0.0f;
                seen.pressAmount = button != nullptr ? button->pressAmount : 1.0f;
                // Off every button, on the menu's bare top corner.
                run.MouseMove(20.0f, 20.0f);
                awayFrom = frame;
                return true;
            }
            if (frame < awayFrom + 60)
            {
                return true;
            }
            seen.afterAmount = button != nullptr ? button->hoverAmount : 1.0f;
            seen.leftIt = button != nullptr && manager.pointers[0].hoveredComp != button;
            seen.topAtEnd = ProgramRun::TopScreenName();
            return false;
        });
    ASSERT_TRUE(seen.menu) << "the main menu never showed";
    EXPECT_TRUE(seen.hovered) << "the pointer did not hover the button under the idle mouse";
    EXPECT_GT(seen.hoverAmount, 0.9f) << "the button under the idle mouse is not highlighted";
    EXPECT_EQ(seen.pressAmount, 0.0f);
    EXPECT_FALSE(seen.pressed) << "moving the mouse pressed something";
    EXPECT_TRUE(seen.leftIt);
    EXPECT_EQ(seen.afterAmount, 0.0f) << "the highlight stayed after the mouse left";
    EXPECT_EQ(seen.topAtEnd, "MainMenu") << "moving the mouse clicked something";
}

// In a level the idle mouse aims the hero: his aim turns to it east and then west of him, and no shot leaves
// while no button is held.
TEST(ProgramHover, InALevelTheHeroAimsAtTheIdleMouseAndDoesNotFire)
{
    constexpr int kTurnFrames = 90;
    ProgramRun run;
    bool reached = false;
    float aimEast = 0.0f;
    float aimWest = 0.0f;
    bool fired = false;
    bool buttonDown = false;
    run.RunInLevel(
        [&](int frame)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr)
            {
                return frame < 600;
            }
            reached = true;
            const Vector3 at = hero->transform.worldPosition;
            const float side = frame <= kTurnFrames ? 250.0f : -250.0f;
            Vector3 mouse = hero->stage->WorldToScreen(Vector3{at.x + side, at.y, 0.0f});
            run.MouseMove(mouse.x, mouse.y);
            fired = fired || HeroHasShot(hero);
            buttonDown = buttonDown || CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT) != 0 ||
                         CV_Core_GetKeyState(CV_InputPointerButtonLeft(0)) != 0;
            if (frame == kTurnFrames)
            {
                aimEast = hero->properties.aimAngle;
            }
            if (frame == 2 * kTurnFrames)
            {
                aimWest = hero->properties.aimAngle;
                return false;
            }
            return true;
        });
    ASSERT_TRUE(reached) << "the level did not start";
    EXPECT_LT(AngleBetween(aimEast, 0.0f), 0.2f) << "the hero did not aim east at the mouse: " << aimEast;
    EXPECT_LT(AngleBetween(aimWest, (float)M_PI), 0.2f)
        << "the hero did not aim west at the mouse: " << aimWest;
    EXPECT_FALSE(buttonDown) << "moving the mouse held a button";
    EXPECT_FALSE(fired) << "the hero fired with no button held";
}
