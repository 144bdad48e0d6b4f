// The hero's teleport as a player has it on the shipped content: once the unlock queue has granted it, the
// teleport key (Space) jumps him where he aims and spends one of his charges, which refill with time; a
// perk's "OnTeleport" hears where he jumped from and to. Before the grant, and while a level's script has
// switched it off (Game_SetTeleportEnabled), the key does nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "LevelSteps.h"
#include "ProgramRun.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "cv/Color.h"
#include "cv/ContextImpLinux.h"
#include "cv/KeyValue.h"
#include "rules/director/GameDirector.h"
#include "rules/director/MechManager.h"
#include "rules/director/PlayerWiring.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using programtest::LevelSteps;
using programtest::ProgramRun;
using programtest::WriteUserFile;

namespace
{
// A perk that writes down each teleport's two ends on the hero.
const char* const kBlinkPerk =
    "function OnMetaDataRead()\n"
    "{\n"
    "    return { id = \"blink_log\", name = \"Blink Log\", desc = \"\", has_virtual_machine = true };\n"
    "}\n"
    "function OnTeleport(handle, from, to)\n"
    "{\n"
    "    StageObject_SetKeyValueFloat(handle, \"blink_from_x\", from[0]);\n"
    "    StageObject_SetKeyValueFloat(handle, \"blink_from_y\", from[1]);\n"
    "    StageObject_SetKeyValueFloat(handle, \"blink_to_x\", to[0]);\n"
    "    StageObject_SetKeyValueFloat(handle, \"blink_to_y\", to[1]);\n"
    "    StageObject_SetKeyValueFloat(handle, \"blinks\",\n"
    "        StageObject_GetKeyValue(handle, \"blinks\") == null ? 1.0 :\n"
    "        StageObject_GetKeyValue(handle, \"blinks\") + 1.0);\n"
    "}\n";

float HeroFloat(SOActor* hero, const char* key, float otherwise)
{
    KeyValueFloat* value = hero->keyValues.GetKeyValueFloat(key);
    return value != nullptr ? value->value : otherwise;
}

actors::Player* HeroRecord()
{
    return Rules_GetPlayerLogic(GameDirector::Get().GetPlayer(0));
}

// One press of the teleport key, the mouse held to one side of the hero on screen, and what came of it.
struct Press
{
    // 1: the mouse to the hero's right, -1: to his left.
    float side = 1.0f;
    Vector3 before;
    Vector3 after;
    float chargesBefore = 0.0f;
    float chargesAfter = 0.0f;
    // The hero's screen x before and after.
    float screenBefore = 0.0f;
    float screenAfter = 0.0f;
    // Frames the key is held; 0: pressed and let go within one frame, a tap.
    int heldFrames = 3;

    float Moved() const { return std::hypot(after.x - before.x, after.y - before.y); }
};

// The press: the mouse goes to the press's side of the hero, Space is held for a few frames, and the
// outcome is read a quarter of a second later.
void PressTeleport(ProgramRun& run, LevelSteps& steps, Press* press)
{
    steps.Add(
        [&run, press](SOActor*, int frame)
        {
            // The player's actor: the hero, or the mech he rides.
            SOActor* hero = HeroRecord()->GetActor(true);
            Stage* stage = hero->stage;
            if (frame == 0)
            {
                Vector3 at = stage->WorldToScreen(hero->transform.worldPosition);
                run.MouseMove(at.x + press->side * 260.0f, at.y);
                return false;
            }
            if (frame == 8)
            {
                press->before = hero->transform.worldPosition;
                press->screenBefore = stage->WorldToScreen(press->before).x;
                press->chargesBefore = HeroRecord()->GetTeleportCooldownRatio();
                run.KeyDown(SDLK_SPACE);
                if (press->heldFrames == 0)
                {
                    run.KeyUp(SDLK_SPACE);
                }
                return false;
            }
            if (press->heldFrames > 0 && frame == 8 + press->heldFrames)
            {
                run.KeyUp(SDLK_SPACE);
                return false;
            }
            if (frame < 24)
            {
                return false;
            }
            press->after = hero->transform.worldPosition;
            press->screenAfter = stage->WorldToScreen(press->after).x;
            press->chargesAfter = HeroRecord()->GetTeleportCooldownRatio();
            return true;
        });
}

// The profile of a player who has won the level whose win grants the teleport.
void WonTheTeleport()
{
    UnlockManager::Get().UnlockUpTo(MetaGame::GetUnlockCount(1, 2, 0));
}

void ExpectJumped(const Press& press, const char* when)
{
    // A full jump is 200 units; walls may shorten it, never below the 60 that a jump must cover.
    EXPECT_GT(press.Moved(), 60.0f) << when;
    EXPECT_GT(press.side * (press.screenAfter - press.screenBefore), 40.0f)
        << "the hero jumped away from the aim " << when;
    // One charge spent; the quarter of a second refills a twelfth of one.
    EXPECT_NEAR(press.chargesAfter, press.chargesBefore - 1.0f, 0.3f) << when;
}

void ExpectStayed(const Press& press, const char* when)
{
    EXPECT_LT(press.Moved(), 20.0f) << when;
    EXPECT_GE(press.chargesAfter, press.chargesBefore - 0.01f) << "a charge was spent " << when;
}
} // namespace

// Four presses in a row with four charges (the queue's teleport and one bought charge): each jumps and spends
// one, the fifth finds none; three seconds later one is back and the key jumps again. A perk hears each jump.
TEST(ProgramTeleport, TheKeyJumpsTheHeroWhereHeAimsUntilHisChargesRunOut)
{
    ProgramRun run;
    LevelSteps steps(run);
    float maxCharges = 0.0f;
    bool arrowsOn = false;
    std::vector<Press> presses(6);
    float heardFromX = 0.0f;
    float heardToX = 0.0f;
    float heard = 0.0f;
    bool levelKnows = false;
    steps.Do(
        [&](SOActor*)
        {
            WriteUserFile("docs://teleport-test/perks/blink_log.nut", kBlinkPerk);
            PerkManager::Get().LoadFolder("docs://teleport-test/perks", PERK_CATEGORY_PERKS);
            HeroRecord()->AddPerk("blink_log", true, false);
            maxCharges = HeroRecord()->GetTeleportMaxCharges();
            arrowsOn = !GameDirector::Get().GetLevelParameters().teleportLocked;
        });
    // To and fro, so that the walls do not stop him.
    for (int i = 0; i < 5; ++i)
    {
        presses[i].side = i % 2 == 0 ? 1.0f : -1.0f;
        PressTeleport(run, steps, &presses[i]);
    }
    steps.Do(
        [&](SOActor* hero)
        {
            heardFromX = HeroFloat(hero, "blink_from_x", 0.0f);
            heardToX = HeroFloat(hero, "blink_to_x", 0.0f);
            heard = HeroFloat(hero, "blinks", 0.0f);
            levelKnows = GameDirector::Get().GetLevelState().playerTeleported;
        });
    steps.Wait(3 * 60 + 20);
    PressTeleport(run, steps, &presses[5]);
    steps.Play(1, 3,
               []
               {
                   WonTheTeleport();
                   UnlockManager::Get().RaiseMetaPerkLevel("teleport_charges");
               });

    EXPECT_TRUE(arrowsOn);
    EXPECT_FLOAT_EQ(maxCharges, 4.0f);
    for (int i = 0; i < 4; ++i)
    {
        ExpectJumped(presses[i], ("at press " + std::to_string(i + 1)).c_str());
    }
    ExpectStayed(presses[4], "with no charge left");
    EXPECT_LT(presses[4].chargesBefore, 1.0f);
    ExpectJumped(presses[5], "once a charge had come back");
    EXPECT_FLOAT_EQ(heard, 4.0f) << "the perk's OnTeleport was not called at each jump";
    EXPECT_NEAR(heardFromX, presses[3].before.x, 1.0f);
    EXPECT_NEAR(heardToX, presses[3].after.x, 1.0f);
    EXPECT_TRUE(levelKnows);
}

// A level's script switches the teleport off: the key does nothing and costs nothing; switched on again, it
// jumps. The queue's grant alone gives the three charges of the hero's type.
TEST(ProgramTeleport, WhileTheLevelsScriptHasSwitchedItOffTheKeyDoesNothing)
{
    ProgramRun run;
    LevelSteps steps(run);
    float maxCharges = 0.0f;
    Press off;
    Press on;
    steps.Do(
        [&](SOActor* hero)
        {
            maxCharges = HeroRecord()->GetTeleportMaxCharges();
            WriteUserFile("docs://teleport-test/off.nut",
                          "function OnUpdate(dt) { Game_SetTeleportEnabled(false); }\n");
            WriteUserFile("docs://teleport-test/on.nut",
                          "function OnUpdate(dt) { Game_SetTeleportEnabled(true); }\n");
            hero->stage->SetStageScript("docs://teleport-test/off.nut");
        });
    steps.Wait(5);
    PressTeleport(run, steps, &off);
    steps.Do([](SOActor* hero) { hero->stage->SetStageScript("docs://teleport-test/on.nut"); });
    steps.Wait(5);
    PressTeleport(run, steps, &on);
    steps.Play(1, 3, WonTheTeleport);

    EXPECT_FLOAT_EQ(maxCharges, 3.0f);
    ExpectStayed(off, "with the teleport switched off");
    EXPECT_FLOAT_EQ(off.chargesBefore, 3.0f);
    ExpectJumped(on, "with the teleport switched on again");
}

// A player who has not yet won the teleport presses its key in vain.
TEST(ProgramTeleport, BeforeTheUnlockQueueGrantsItTheKeyDoesNothing)
{
    ProgramRun run;
    LevelSteps steps(run);
    Press press;
    bool locked = false;
    steps.Do([&](SOActor*) { locked = GameDirector::Get().GetLevelParameters().teleportLocked; });
    PressTeleport(run, steps, &press);
    // As a player who has won every level before the one whose win grants the teleport.
    steps.Play(1, 2, [] { UnlockManager::Get().UnlockUpTo(MetaGame::GetUnlockCount(1, 1, 0)); });

    EXPECT_TRUE(locked);
    ExpectStayed(press, "before the teleport was granted");
}

// A tap of the key shorter than a frame (a slow frame on a software renderer) jumps as a held press does.
TEST(ProgramTeleport, AQuickTapWithinOneFrameStillJumps)
{
    ProgramRun run;
    LevelSteps steps(run);
    Press press;
    press.heldFrames = 0;
    PressTeleport(run, steps, &press);
    steps.Play(1, 3, WonTheTeleport);
    ExpectJumped(press, "after a tap within one frame");
}

// In the mech the key makes a dash along the aim instead, from the mech's own charges.
TEST(ProgramTeleport, InTheMechTheKeyMakesADash)
{
    ProgramRun run;
    LevelSteps steps(run);
    float maxCharges = 0.0f;
    bool riding = false;
    Press dash;
    steps.Do(
        [&](SOActor*)
        {
            riding = HeroRecord()->IsRidingMech();
            maxCharges = HeroRecord()->GetTeleportMaxCharges();
        });
    PressTeleport(run, steps, &dash);
    steps.Play(1, 3, WonTheTeleport, true);

    EXPECT_TRUE(riding);
    EXPECT_FLOAT_EQ(maxCharges, 3.0f);
    ExpectJumped(dash, "in the mech");
}

namespace
{
// How strongly the frame just drawn leans to the player's colour around each charge arrow of the hero (the
// mean over a box of the pixels' part along the colour's own hue), for each arrow.
std::vector<float> ArrowTint(SOActor* hero)
{
    std::vector<float> shown;
    ActorAIPlayer* brain = dynamic_cast<ActorAIPlayer*>(hero->ai);
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    std::vector<uint8_t> frame((size_t)width * height * 4);
    if (brain == nullptr || width <= 0 || height <= 0 || !programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels(0, 0, width, height, frame.data()))
    {
        return shown;
    }
    const Color& colour = HeroRecord()->colour;
    const float grey = (colour.r + colour.g + colour.b) / 3.0f;
    const float hue[3] = {colour.r - grey, colour.g - grey, colour.b - grey};
    // Where the HUD lays them out: along the arrows' angle from the hero, 10 units above the ground.
    TeleportArrow arrows[8];
    const Vector3 at = hero->transform.worldPosition;
    const int count =
        ActorAIPlayer::ComputeTeleportArrows(HeroRecord()->GetTeleportMaxCharges(), 3.0f, at.x, at.y,
                                             brain->teleportArrowAngle, 40.0f, 32, 0, arrows);
    for (int i = 0; i < count; ++i)
    {
        Vector3 screen = hero->stage->WorldToScreen(Vector3{arrows[i].x, arrows[i].y, at.z - 10.0f});
        float sum = 0.0f;
        int n = 0;
        for (int dy = -6; dy <= 6; ++dy)
        {
            for (int dx = -6; dx <= 6; ++dx)
            {
                int x = (int)screen.x + dx;
                int y = height - 1 - ((int)screen.y + dy); // rows count from the bottom
                if (x >= 0 && y >= 0 && x < width && y < height)
                {
                    const uint8_t* p = &frame[((size_t)y * width + x) * 4];
                    sum += p[0] * hue[0] + p[1] * hue[1] + p[2] * hue[2];
                    ++n;
                }
            }
        }
        shown.push_back(n > 0 ? sum / (float)n : 0.0f);
    }
    return shown;
}
} // namespace

// The charge arrows by the hero on screen: with the teleport switched off the floor shows where they stood;
// switched on, the three arrows of his three charges light it up; after a jump the spent one is faint.
TEST(ProgramTeleport, TheChargeArrowsLightUpByTheHeroAndTheSpentOneIsFaint)
{
    ProgramRun run;
    run.DrawInFull();
    LevelSteps steps(run);
    std::vector<float> off;
    std::vector<float> full;
    std::vector<float> spent;
    Press jump;
    steps.Do(
        [&](SOActor* hero)
        {
            WriteUserFile("docs://teleport-test/off.nut",
                          "function OnUpdate(dt) { Game_SetTeleportEnabled(false); }\n");
            WriteUserFile("docs://teleport-test/on.nut",
                          "function OnUpdate(dt) { Game_SetTeleportEnabled(true); }\n");
            hero->stage->SetStageScript("docs://teleport-test/off.nut");
            Vector3 at = hero->stage->WorldToScreen(hero->transform.worldPosition);
            run.MouseMove(at.x + 260.0f, at.y);
        });
    // The arrows turn to the aim meanwhile.
    steps.Wait(60);
    steps.Do([&](SOActor* hero) { off = ArrowTint(hero); });
    steps.Do([](SOActor* hero) { hero->stage->SetStageScript("docs://teleport-test/on.nut"); });
    steps.Wait(3);
    steps.Do([&](SOActor* hero) { full = ArrowTint(hero); });
    PressTeleport(run, steps, &jump);
    steps.Wait(3);
    steps.Do([&](SOActor* hero) { spent = ArrowTint(hero); });
    steps.Play(1, 3, WonTheTeleport);

    ASSERT_EQ(off.size(), 3u);
    ASSERT_EQ(full.size(), 3u);
    ASSERT_EQ(spent.size(), 3u);
    ExpectJumped(jump, "before the arrows were looked at again");
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_GT(full[i], off[i] + 20.0f) << "arrow " << i + 1 << " of the full charges does not show";
    }
    EXPECT_GT(spent[0], spent[2] + 15.0f) << "the spent charge's arrow is as strong as a ready one";
}
