// A touch screen: the shell turns the on-screen controls on when it finds one, and a level is played by
// fingers alone, through the shell's SDL mapping of touches, on the shipped layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "cv/Features.h"
#include "cv/PlatformInput.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "ui/input/VirtualControls.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
// The centre of a control in screen pixels.
void ControlPixels(const char* name, float* x, float* y)
{
    float rx = 0;
    float ry = 0;
    GetVirtualControls().GetControlPosition(name, &rx, &ry);
    ScreenManager& m = GetScreenManager();
    *x = m.offsetX + rx * m.scaleX;
    *y = m.offsetY + ry * m.scaleY;
}

int HeroShots(SOActor* hero)
{
    int shots = 0;
    for (int i = 0; i < hero->stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(hero->stage->GetActorByIndex(i));
        if (actor == nullptr || !actor->IsLive() || !actor->HasFlags(ACTOR_FLAG_PROJECTILE))
        {
            continue;
        }
        StageObject* owner = actor->owner.Get();
        bool ours = owner == hero;
        for (int k = 0; !ours && k < hero->GetNumberOfChildActors(); ++k)
        {
            ours = owner != nullptr && owner == hero->GetChildActor(k);
        }
        shots += ours ? 1 : 0;
    }
    return shots;
}
} // namespace

TEST(ProgramTouch, OnATouchScreenTheHeroMovesByTheLeftStickAndFiresByTheRightOne)
{
    // What the shell sets when SDL lists a touch device.
    CVI_SetDeviceFeatureWords(CVI_PlatformTouchFeatureWords(1));
    ProgramRun run;
    struct Seen
    {
        int controls = 0;
        bool visible = false;
        float startX = 0, startY = 0;
        float movedX = 0, movedY = 0; // the hero's travel while the move stick is pushed right
        bool moveHeld = false;
        int shots = 0; // his shots while the aim stick is pushed up
        bool aimHeld = false;
        float restX = 0;             // his travel after the fingers are lifted
        bool summary = false;
        bool shownOutOfPlay = false; // the controls over the level's summary
    } seen;
    float mx = 0, my = 0, ax = 0, ay = 0;
    float liftX = 0;
    run.RunInLevel(
        [&](int frame)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr)
            {
                return frame < 3000;
            }
            if (frame == 60)
            {
                seen.controls = GetVirtualControls().GetNumberOfControls();
                seen.visible = GetVirtualControls().IsVisible();
                ControlPixels("MOVE", &mx, &my);
                ControlPixels("AIM", &ax, &ay);
                seen.startX = hero->transform.worldPosition.x;
                seen.startY = hero->transform.worldPosition.y;
                run.Finger(SDL_FINGERDOWN, 11, mx, my);
                run.Finger(SDL_FINGERMOTION, 11, mx + 40.0f, my);
                run.Finger(SDL_FINGERMOTION, 11, mx + 80.0f, my);
            }
            if (frame == 70)
            {
                seen.moveHeld = GetVirtualControls().IsControlPressed("MOVE");
            }
            if (frame == 150)
            {
                seen.movedX = hero->transform.worldPosition.x - seen.startX;
                seen.movedY = hero->transform.worldPosition.y - seen.startY;
                run.Finger(SDL_FINGERUP, 11, mx + 80.0f, my);
                run.Finger(SDL_FINGERDOWN, 12, ax, ay);
                run.Finger(SDL_FINGERMOTION, 12, ax, ay - 40.0f);
                run.Finger(SDL_FINGERMOTION, 12, ax, ay - 80.0f);
            }
            if (frame > 150 && frame <= 240)
            {
                seen.aimHeld = seen.aimHeld || GetVirtualControls().IsControlPressed("AIM");
                seen.shots = std::max(seen.shots, HeroShots(hero));
            }
            if (frame == 240)
            {
                run.Finger(SDL_FINGERUP, 12, ax, ay - 80.0f);
                liftX = hero->transform.worldPosition.x;
            }
            if (frame == 300)
            {
                seen.restX = hero->transform.worldPosition.x - liftX;
                GameDirector::Get().CompleteLevel();
            }
            if (frame > 300)
            {
                // The summary, then the map: the controls leave with the level.
                const std::string top = ProgramRun::TopScreenName();
                if (top != "Stage" && top != "TutorialOverlay")
                {
                    seen.shownOutOfPlay = seen.shownOutOfPlay || GetVirtualControls().IsVisible();
                    seen.summary = seen.summary || top == "LevelEnded";
                }
                return frame < 700;
            }
            return true;
        },
        12000);
    CVI_SetDeviceFeatureWords(nullptr);
    EXPECT_EQ(seen.controls, 7);
    EXPECT_TRUE(seen.visible) << "the on-screen controls are not shown in play";
    EXPECT_TRUE(seen.moveHeld);
    // Pushed right: he walks right a fair way, hardly up or down.
    EXPECT_GT(seen.movedX, 60.0f) << seen.movedY;
    EXPECT_LT(std::fabs(seen.movedY), std::fabs(seen.movedX) * 0.5f);
    EXPECT_TRUE(seen.aimHeld);
    EXPECT_GT(seen.shots, 0);
    EXPECT_LT(std::fabs(seen.restX), 10.0f);
    EXPECT_TRUE(seen.summary);
    EXPECT_FALSE(seen.shownOutOfPlay) << "the on-screen controls stayed over the level's summary";
}

// A laptop with a touch screen: the on-screen controls are on, and the keyboard and mouse still play. A
// finger on the move stick walks without firing (a finger is no mouse button), the keys walk and the controls
// step aside, and a mouse press on the aim stick's place fires at the pointer without taking the stick.
TEST(ProgramTouch, OnATouchScreenLaptopTheKeyboardAndMouseStillPlay)
{
    CVI_SetDeviceFeatureWords(CVI_PlatformTouchFeatureWords(1));
    ProgramRun run;
    struct Seen
    {
        bool shownAtStart = false;
        float fingerWalk = 0;
        int fingerShots = -1; // the hero's shots while only the move finger is down
        float keyWalk = 0;
        bool shownAfterKeys = true;
        bool aimTakenByMouse = false;
        int mouseShots = 0;
        bool shownAgain = false; // a finger brings them back
    } seen;
    float mx = 0, my = 0, ax = 0, ay = 0;
    float startX = 0;
    run.RunInLevel(
        [&](int frame)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr)
            {
                return frame < 3000;
            }
            const float x = hero->transform.worldPosition.x;
            if (frame == 60)
            {
                seen.shownAtStart = GetVirtualControls().IsVisible();
                ControlPixels("MOVE", &mx, &my);
                ControlPixels("AIM", &ax, &ay);
                startX = x;
                seen.fingerShots = 0;
                run.Finger(SDL_FINGERDOWN, 21, mx, my);
                run.Finger(SDL_FINGERMOTION, 21, mx + 40.0f, my);
                run.Finger(SDL_FINGERMOTION, 21, mx + 80.0f, my);
            }
            if (frame > 60 && frame <= 150)
            {
                seen.fingerShots = std::max(seen.fingerShots, HeroShots(hero));
            }
            if (frame == 150)
            {
                seen.fingerWalk = x - startX;
                run.Finger(SDL_FINGERUP, 21, mx + 80.0f, my);
            }
            if (frame == 160)
            {
                startX = x;
                run.KeyDown(SDLK_d);
            }
            if (frame == 250)
            {
                run.KeyUp(SDLK_d);
                seen.keyWalk = x - startX;
                seen.shownAfterKeys = GetVirtualControls().IsVisible();
                run.MouseMove(ax - 30.0f, ay - 30.0f);
                run.MouseMove(ax, ay);
                run.MouseDown(ax, ay);
            }
            if (frame > 250 && frame <= 320)
            {
                seen.aimTakenByMouse = seen.aimTakenByMouse || GetVirtualControls().IsControlPressed("AIM");
                seen.mouseShots = std::max(seen.mouseShots, HeroShots(hero));
            }
            if (frame == 320)
            {
                run.MouseUp(ax, ay);
                run.Finger(SDL_FINGERDOWN, 22, mx, my);
                run.Finger(SDL_FINGERMOTION, 22, mx + 60.0f, my);
            }
            if (frame == 340)
            {
                seen.shownAgain = GetVirtualControls().IsVisible();
                run.Finger(SDL_FINGERUP, 22, mx + 60.0f, my);
                return false;
            }
            return true;
        },
        12000);
    CVI_SetDeviceFeatureWords(nullptr);
    EXPECT_TRUE(seen.shownAtStart);
    EXPECT_GT(seen.fingerWalk, 60.0f);
    EXPECT_EQ(seen.fingerShots, 0) << "the finger on the move stick fired as the mouse's button";
    EXPECT_GT(seen.keyWalk, 40.0f) << "the hero did not walk on the keyboard";
    EXPECT_FALSE(seen.shownAfterKeys) << "the on-screen controls stayed over a keyboard player's game";
    EXPECT_FALSE(seen.aimTakenByMouse) << "the mouse took the aim stick";
    EXPECT_GT(seen.mouseShots, 0) << "the hero did not fire on the mouse";
    EXPECT_TRUE(seen.shownAgain) << "a finger did not bring the controls back";
}

// On a touch screen the controls show while the level is in play, fade out over the pause menu, and show
// again when play goes on.
TEST(ProgramTouch, TheControlsShowInPlayAndHideOverThePauseMenu)
{
    CVI_SetDeviceFeatureWords(CVI_PlatformTouchFeatureWords(1));
    struct
    {
        bool inPlay = false;
        float inPlayAlpha = 0;
        bool paused = true;
        float pausedAlpha = 1;
        bool again = false;
    } seen;
    ProgramRun run;
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    script.Do("the level",
              []
              {
                  ProgramRun::StartCampaignLevel(0, 0);
                  return true;
              });
    script.Do(
        "in play",
        []
        {
            return ProgramRun::Hero() != nullptr && ProgramRun::TopScreenName() == "Stage" &&
                   ProgramRun::TopScreenReady();
        },
        3000);
    script.Wait(60);
    script.Do("the controls in play",
              [&]
              {
                  seen.inPlay = GetVirtualControls().IsVisible();
                  seen.inPlayAlpha = GetVirtualControls().GetFadeAlpha();
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("PauseMenu");
    script.Wait(60);
    script.Do("the controls over the menu",
              [&]
              {
                  seen.paused = GetVirtualControls().IsVisible();
                  seen.pausedAlpha = GetVirtualControls().GetFadeAlpha();
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Stage");
    script.Wait(30);
    script.Do("the controls back in play",
              [&] { return seen.again = GetVirtualControls().IsVisible(), true; });
    run.Run(std::ref(script), 12000);
    CVI_SetDeviceFeatureWords(nullptr);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(seen.inPlay);
    EXPECT_GT(seen.inPlayAlpha, 0.95f);
    EXPECT_FALSE(seen.paused);
    EXPECT_LT(seen.pausedAlpha, 0.05f);
    EXPECT_TRUE(seen.again);
}
