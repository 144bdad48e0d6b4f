// The first level's HUD as the program shows it on the shipped content: the hero's panel with the weapon's
// image appears on screen, the level title is announced, and the health ring around the hero follows its
// hit points and stays readable on the lit floor when they run low.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "UiWalk.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/core/SOActor.h"
#include "cv/BitmapTable.h"
#include "cv/ContextImpLinux.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "screens/level/Hud.h"
#include "scripting/SquirrelManager.h"
#include "ui/UIComp.h"
#include "ui/UICompEmitter.h"
#include "ui/UICompImage.h"
#include "ui/UISet.h"
#include "world/Camera.h"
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
                    message.kind == 5 && strstr(message.text.CStr(), "Move: WASD") != nullptr ? 1 : 0;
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

// "Quit level" asks over the paused level: the level stays in sight as dim as the pause menu leaves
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

namespace
{
struct RingContrastSeen
{
    int measured = 0;
    float fill = 0.0f;
    // Mean brightness of the floor under the ring (0..255) and, over a pulse, the weakest and strongest
    // mean colour change the ring made there.
    float floor = 0.0f;
    float weakest = 1e9f;
    float strongest = 0.0f;
};

struct Rgb
{
    float r, g, b;
};

// The frame just drawn at points along the band of the health ring around the hero (its band lies between
// half the ring's radius and half of radius plus thickness, 10 units above the ground).
std::vector<Rgb> RingBandPixels(SOActor* hero, const CircularIndicator& ring)
{
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    std::vector<uint8_t> frame((size_t)width * height * 4);
    std::vector<Rgb> band;
    if (width <= 0 || height <= 0 || !programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels(0, 0, width, height, frame.data()))
    {
        return band;
    }
    const Vector3 at = hero->transform.worldPosition;
    const float inner = ring.radius * 0.5f;
    const float outer = (ring.radius + ring.thickness) * 0.5f;
    for (int i = 0; i < 96; ++i)
    {
        float angle = 6.2831853f * (float)i / 96.0f;
        for (float share : {0.3f, 0.5f, 0.7f})
        {
            float r = inner + share * (outer - inner);
            Vector3 screen = hero->stage->WorldToScreen(
                Vector3{at.x + r * cosf(angle), at.y + r * sinf(angle), at.z - 10.0f});
            int x = (int)screen.x;
            int y = height - 1 - (int)screen.y; // rows count from the bottom
            if (x < 0 || y < 0 || x >= width || y >= height)
            {
                continue;
            }
            const uint8_t* p = &frame[((size_t)y * width + x) * 4];
            band.push_back(Rgb{(float)p[0], (float)p[1], (float)p[2]});
        }
    }
    return band;
}

// The hero stands still on the lit floor where the first level sets him down, held at 15 % of his hit
// points. Frames with the health ring and without it take turns over more than one pulse of the ring; the
// change the ring makes to the floor under its band is measured in each pair.
void LookAtALowRing(RingContrastSeen* seen)
{
    // Measured as before in developer mode, where the mech stands beside the hero with a lamp whose highlight
    // brightens the floor (about 74 under the ring); the player's build has no lamp (about 26).
    ProgramRun run({"--developer"});
    run.DrawInFull();
    uint32_t hurtAt = 0;
    int pairs = 0;
    std::vector<Rgb> withRing;
    float floorSum = 0.0f;
    run.RunInLevel(
        [&](int)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || ProgramRun::TopScreenName() != "Stage")
            {
                return true;
            }
            ActorAIPlayer* brain = dynamic_cast<ActorAIPlayer*>(hero->ai);
            uint32_t now = hero->stage->GetTime();
            if (brain == nullptr || now < 2000u)
            {
                return true;
            }
            hero->properties.hitPoints = 0.15f * hero->properties.maxHitPoints;
            CircularIndicator& ring = brain->healthRing;
            if (hurtAt == 0)
            {
                hurtAt = now;
                return true;
            }
            if (now < hurtAt + 1500u)
            {
                return true;
            }
            seen->fill = ring.shownValue / ring.max;
            // A ring with no units per segment draws nothing: the next frame shows the bare floor.
            bool drawn = ring.unitsPerSegment > 0.0f;
            std::vector<Rgb> band = RingBandPixels(hero, ring);
            if (band.empty())
            {
                return false;
            }
            if (drawn)
            {
                withRing = band;
                ring.unitsPerSegment = 0.0f;
                return true;
            }
            ring.unitsPerSegment = 400.0f;
            if (band.size() != withRing.size())
            {
                return false;
            }
            float change = 0.0f;
            float floor = 0.0f;
            for (size_t i = 0; i < band.size(); ++i)
            {
                const Rgb& a = withRing[i];
                const Rgb& b = band[i];
                change +=
                    sqrtf((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
                floor += (b.r + b.g + b.b) / 3.0f;
            }
            change /= (float)band.size();
            floorSum += floor / (float)band.size();
            seen->weakest = std::min(seen->weakest, change);
            seen->strongest = std::max(seen->strongest, change);
            ++pairs;
            seen->floor = floorSum / (float)pairs;
            seen->measured = pairs;
            // The pulse repeats every 2 pi / 10 seconds: 60 pairs of frames cover three of them.
            return pairs < 60;
        },
        3000);
}
} // namespace

// At 15 % of his hit points the hero's ring is red and pulsing; on the first level's lit floor it still
// stands out from the floor at the faintest point of its pulse.
TEST(LevelHud, ALowHealthRingStaysReadableOnTheLitFloor)
{
    RingContrastSeen seen;
    ASSERT_TRUE(programtest::RunInChild<RingContrastSeen>(LookAtALowRing, &seen));
    ASSERT_EQ(seen.measured, 60);
    EXPECT_NEAR(seen.fill, 0.15f, 1e-3f);
    EXPECT_GT(seen.floor, 60.0f) << "the hero stands on the lit floor";
    // An additive red pulsing down to a tenth of its alpha changed the lit floor by less than 20 at its
    // faintest: there was no ring to see.
    EXPECT_GT(seen.weakest, 40.0f) << "the ring fades into the floor (strongest " << seen.strongest << ")";
}

// A script that pays out crystals (Game_ChangeCrystals) shows the HUD's crystal counter and sends a crystal
// flying to it, as a collected crystal does (icons fly once the level has run a second).
TEST(LevelHud, AScriptsCrystalPayoutShowsTheCounterAndAFlyingCrystal)
{
    ProgramRun run;
    float timerBefore = -1.0f;
    float timerAfter = -1.0f;
    int flights = 0;
    bool toTheCounter = false;
    bool counterShown = false;
    float flownLater = -1.0f;
    run.RunInLevel(
        [&](int frame)
        {
            Hud& hud = Hud::Get();
            if (frame == 120)
            {
                timerBefore = hud.GetCrystalTimer();
                const int before = hud.GetFlyingIcons().Count();
                SquirrelManager& scripts = GetSquirrelManager();
                scripts.ExecString(scripts.GetMainVM(), "Game_ChangeCrystals(25);");
                timerAfter = hud.GetCrystalTimer();
                flights = hud.GetFlyingIcons().Count() - before;
                if (flights == 1)
                {
                    const HudFlyingIcon& icon = hud.GetFlyingIcons()[hud.GetFlyingIcons().Count() - 1];
                    toTheCounter = icon.bitmap != nullptr && icon.end[0] == hud.crystalAnchor[0] &&
                                   icon.end[1] == hud.crystalAnchor[1] && icon.duration == 0.7f &&
                                   icon.endScale == 0.5f;
                }
                return true;
            }
            if (frame == 130)
            {
                Screen* stage = hud.GetStageScreen();
                UIComp* helper = stage != nullptr ? stage->GetComp("crystal_helper") : nullptr;
                counterShown = helper != nullptr && helper->IsVisible();
                if (hud.GetFlyingIcons().Count() > 0)
                {
                    flownLater = hud.GetFlyingIcons()[hud.GetFlyingIcons().Count() - 1].elapsed;
                }
                return false;
            }
            return true;
        });
    EXPECT_EQ(timerBefore, 0.0f);
    EXPECT_GT(timerAfter, 3.9f) << "the counter shows for 4 s";
    EXPECT_EQ(flights, 1);
    EXPECT_TRUE(toTheCounter);
    EXPECT_TRUE(counterShown);
    EXPECT_GT(flownLater, 0.0f) << "the crystal is on its way";
}

// The payout's crystal is the one the director holds for the start that runs: a program started again in
// the same process flies a bitmap that is loaded and held, the first start's or its own.
TEST(LevelHud, AScriptsPayoutFliesTheRunningStartsCrystalAlsoInASecondStart)
{
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        ProgramRun run;
        const cv_bitmap_t* flown = nullptr;
        const cv_bitmap_t* loaded = nullptr;
        int flights = 0;
        run.RunInLevel(
            [&](int frame)
            {
                Hud& hud = Hud::Get();
                if (frame == 120)
                {
                    const int before = hud.GetFlyingIcons().Count();
                    SquirrelManager& scripts = GetSquirrelManager();
                    scripts.ExecString(scripts.GetMainVM(), "Game_ChangeCrystals(25);");
                    flights = hud.GetFlyingIcons().Count() - before;
                    if (flights == 1)
                    {
                        flown = hud.GetFlyingIcons()[hud.GetFlyingIcons().Count() - 1].bitmap;
                        loaded = CV_Graphics_GetBitmap("ui/gfx/crystal_shard.png");
                    }
                }
                // A few frames draw the flying crystal.
                return frame < 130;
            });
        EXPECT_EQ(flights, 1);
        EXPECT_NE(flown, nullptr);
        EXPECT_EQ(flown, loaded) << "the crystal flown is not the loaded crystal bitmap";
        EXPECT_EQ(flown, GameDirector::Get().GetCrystalBitmap()) << "not the director's crystal";
    }
}

// The mech gauge beside the arena in a level with the mech: drawn from the charge, silent while the mech is
// spent and glowing once it is charged and waits for its rider (the glow used to shine from the start of every
// level, the tutorial's too, and the gauge was never drawn).
TEST(LevelHud, TheMechGaugeFollowsTheChargeAndGlowsOnlyOnceTheMechIsReady)
{
    ProgramRun run;
    bool started = false;
    int phase = 0;
    int at = 0;
    bool disabled = true;
    int riding = -1;
    int glowingEmpty = -1;
    int glowingFull = 0;
    float energyFull = -1.0f;
    float displayedFull = -1.0f;
    uint32_t chargedAt = 0;
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            if (!started)
            {
                if ((top == "MainMenu" || top == "Intro") && ProfileManager::Get().GetActiveProfile() != nullptr)
                {
                    // A player past the tutorial, whose first win unlocked the mech.
                    Profile* profile = ProfileManager::Get().GetActiveProfile();
                    for (const char* key : {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2"})
                    {
                        profile->SetValue("LEVEL_COMPLETED", key, "completed", "1");
                    }
                    UnlockManager::Get().GrantProgressUnlocks();
                    ProgramRun::StartCampaignLevel(1, 0);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            Screen* stage = Screen::FindScreen("Stage");
            auto* glow = stage != nullptr ? stage->GetComp<UICompEmitter>("MechEmitter") : nullptr;
            Player* player = GameDirector::Get().GetPlayer(0);
            if (hero == nullptr || player == nullptr || top != "Stage" || glow == nullptr ||
                hero->stage->GetTime() < 1000u)
            {
                return true;
            }
            hero->properties.hitPoints = hero->properties.maxHitPoints;
            const bool glowing = glow->IsActive() && glow->emitting;
            switch (phase)
            {
            case 0:
                // The level's start ride spent at once: the mech parks, empty.
                disabled = GameDirector::Get().GetLevelParameters().mechDisabled;
                PlayerRules_SetMechCharge(false, 0.0f);
                at = frame;
                phase = 1;
                return true;
            case 1:
                if (frame < at + 60)
                {
                    return true;
                }
                riding = player->IsRidingMech() ? 1 : 0;
                glowingEmpty = glow->IsActive() || glow->emitting ? 1 : 0;
                // Charged full, as the batteries charge it.
                PlayerRules_SetMechCharge(false, PlayerRules_GetMechChargeCapacity());
                chargedAt = hero->stage->GetTime();
                phase = 2;
                return true;
            default:
                glowingFull |= glowing ? 1 : 0;
                energyFull = PlayerRules_GetMechCharge();
                displayedFull = Hud::Get().GetDisplayedMechCharge();
                // The gauge fills over a second or so of play.
                return hero->stage->GetTime() < chargedAt + 2000u;
            }
        },
        20000);
    EXPECT_FALSE(disabled) << "the level has no mech";
    EXPECT_EQ(riding, 0) << "the spent mech still carries its rider";
    EXPECT_EQ(glowingEmpty, 0) << "the mech-ready glow is on while the mech has no charge";
    EXPECT_NEAR(energyFull, PlayerRules_GetMechChargeCapacity(), 1e-3f) << "the parked mech lost its charge";
    EXPECT_NEAR(displayedFull, energyFull, 0.5f) << "the gauge does not follow the charge";
    EXPECT_EQ(glowingFull, 1) << "no glow once the mech is ready";
}
