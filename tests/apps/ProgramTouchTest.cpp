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
        float startX = 0, startY = 0;
        float movedX = 0, movedY = 0; // the hero's travel while the move stick is pushed right
        bool moveHeld = false;
        int shots = 0; // his shots while the aim stick is pushed up
        bool aimHeld = false;
        float restX = 0; // his travel after the fingers are lifted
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
                return false;
            }
            return true;
        },
        12000);
    CVI_SetDeviceFeatureWords(nullptr);
    EXPECT_EQ(seen.controls, 7);
    EXPECT_TRUE(seen.moveHeld);
    // Pushed right: he walks right a fair way, hardly up or down.
    EXPECT_GT(seen.movedX, 60.0f) << seen.movedY;
    EXPECT_LT(std::fabs(seen.movedY), std::fabs(seen.movedX) * 0.5f);
    EXPECT_TRUE(seen.aimHeld);
    EXPECT_GT(seen.shots, 0);
    EXPECT_LT(std::fabs(seen.restX), 10.0f);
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
