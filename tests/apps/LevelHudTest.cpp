// The first level's HUD as the program shows it on the shipped content: the hero's panel with the weapon's
// image appears on screen, the level title is announced, and the health ring around the hero follows its
// hit points.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/core/SOActor.h"
#include "framework/screens/Screen.h"
#include "rules/director/GameDirector.h"
#include "screens/level/Hud.h"
#include "ui/UIComp.h"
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
};

void LookAtTheHud(HudSeen* seen)
{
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
    EXPECT_NEAR(seen.ringBefore, 1.0f, 1e-3f);
    EXPECT_NEAR(seen.ringAfter, 0.4f, 1e-3f) << "the health ring follows the hit points";
}
