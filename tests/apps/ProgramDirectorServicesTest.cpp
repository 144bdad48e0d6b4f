// What the game director and the menus ask of the screens, the input and the editors, answered by the
// program's own wiring on the shipped content: the mech-ready burst, the target pointers' pruning and the
// touch slow-down in a level's frame, a stage editor test play that ends back in the editor, and the world
// map's crystals and the missions' unlock requirements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/Mission.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "screens/level/TargetPointers.h"
#include "screens/menus/ScreenWorldMap.h"
#include "ui/UICompEmitter.h"
#include "ui/input/InputManager.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
// A result of -1 covers a missing screen, a missing component, a component of another class and an
// emitter without a pool. A real pool reports zero or more, so callers can tell absence from an
// empty pool.
int EmitterPoolSize(const char* name)
{
    Screen* stage = Screen::FindScreen("Stage");
    UICompEmitter* emitter = stage != nullptr ? dynamic_cast<UICompEmitter*>(stage->GetComp(name)) : nullptr;
    return emitter != nullptr && emitter->GetPool() != nullptr ? emitter->GetPool()->GetSize() : -1;
}
} // namespace

TEST(ProgramDirectorServices, TheLevelFrameBurstsTheMechReadyEffectPrunesPointersAndSlowsForTouch)
{
    ProgramRun run;
    // The starting values are ones the level should not produce: -2 remains when frame 240 never
    // took its readings, while -1 comes from the helper when there is no emitter. Both fail the
    // first assertion below.
    int poolBefore = -2;
    int poolAfter = -2;
    int pointersBefore = -1;
    int pointersWithPickup = -1;
    int pointersAfter = -1;
    float normalScale = -1.0f;
    float touchScale = -1.0f;
    // The callback returns true to keep the level running and false to end it.
    run.RunInLevel(
        [&](int frame)
        {
            GameDirector& director = GameDirector::Get();
            Stage* stage = director.GetStage();
            if (stage == nullptr)
            {
                return false;
            }
            // Past the landing's slow-down.
            if (frame == 240)
            {
                normalScale = stage->GetTimeScale();
                // The charge crossing the mark bursts the effect once over the mech gauge.
                poolBefore = EmitterPoolSize("MechEmitter");
                // Emptying the energy first makes the next call a crossing from below. Both pool
                // readings surround these two calls within one callback, so no frame passes
                // between them.
                director.GetMechManager().SetEnergy(false, 0.0f);
                director.GetMechManager().SetEnergy(true, MechManager::kChargedEnergy);
                poolAfter = EmitterPoolSize("MechEmitter");

                pointersBefore = TargetPointers::Get().GetCount();
                ActorType* type =
                    ActorTypeRegistry::Global().GetActorType("actors/pick-ups/battery.xml", true);
                Vector3 at = ProgramRun::Hero()->transform.worldPosition;
                SOActor* pickup = type != nullptr
                                      ? SOActor_From(stage->CreateActor(
                                            type, Vector3{at.x + 600.0f, at.y, at.z}, false, 0.0f))
                                      : nullptr;
                // Ending here leaves pointersWithPickup at -1, below the count just read, so a
                // battery that could not be created fails the test instead of passing unnoticed.
                if (pickup == nullptr)
                {
                    return false;
                }
                // The pointer is added and counted while its actor still exists. Deleting the
                // actor afterwards leaves the pointer without a target, and nothing here removes
                // it by hand: the level's own frames have to.
                director.Services().AddTargetPointer(pickup);
                pointersWithPickup = TargetPointers::Get().GetCount();
                stage->DeleteStageObject(pickup);

                // This is a toggle, so it needs its partner at frame 245 to put the override back.
                // In between, the level runs with the controls switched over.
                GetInputManager().ToggleVirtualControlsOverride();
                return true;
            }
            // Five frames after the changes, the level has had time to drop the stale pointer and
            // to take up the new time scale.
            if (frame == 245)
            {
                touchScale = stage->GetTimeScale();
                pointersAfter = TargetPointers::Get().GetCount();
                GetInputManager().ToggleVirtualControlsOverride();
                return false;
            }
            return frame < 245;
        });
    // This has to stop the test first: if no reading was taken, both pointer counts would still be
    // -1 and would compare as equal.
    ASSERT_GE(poolBefore, 0) << "the Stage screen has no mech emitter";
    // The two bounds enclose 2048, so a pool that was already that large before the charge fails
    // rather than passing for a burst.
    EXPECT_LT(poolBefore, 2048);
    EXPECT_GE(poolAfter, 2048) << "the mech-ready effect never burst";
    EXPECT_GT(pointersWithPickup, pointersBefore);
    // Counts are compared with the level's own baseline, not with zero: 2 pointers before would
    // give at least 3 with the pick-up and 2 again here.
    EXPECT_EQ(pointersAfter, pointersBefore) << "the removed pick-up's pointer stays";
    EXPECT_FLOAT_EQ(normalScale, 1.0f);
    EXPECT_NEAR(touchScale, 0.75f, 1e-4f) << "touch controls run the game at three quarters speed";
}

TEST(ProgramDirectorServices, ForfeitingAStageEditorTestPlayRestartsTheStageInTheEditor)
{
    ProgramRun run;
    bool forfeited = false;
    bool inEditor = false;
    // Starts at the failing value, so the check passes only if the state was really read after
    // EndGame.
    bool lost = true;
    int waited = 0;
    run.RunInLevel(
        [&](int frame)
        {
            GameDirector& director = GameDirector::Get();
            if (frame == 30)
            {
                // As the editor marks a stage it started.
                director.GetLevelState().editorTestPlay = true;
                // The test play mark must be set before this call, which ends the game according
                // to it. The lost flag is read straight afterwards, before further frames can
                // change the level's state.
                director.EndGame();
                lost = director.GetLevelState().lost;
                forfeited = true;
                return true;
            }
            // Counting begins after the forfeit. Polls 1 to 599 look for the editor and stop as
            // soon as it appears; at 600 control falls through to the last return, which is false
            // because the frame is past 30.
            if (forfeited && ++waited < 600)
            {
                inEditor = ProgramRun::IsScreenInStack("StageEditor");
                return !inEditor;
            }
            return frame < 30;
        });
    ASSERT_TRUE(forfeited);
    EXPECT_FALSE(lost) << "a test play is not lost like a level";
    EXPECT_TRUE(inEditor) << "the test play did not return to the stage editor";
}

TEST(ProgramDirectorServices, TheWorldMapPaysItsCrystalsAndUnlocksMeetTheMissionsRequirements)
{
    ProgramRun run;
    // Each flag starts opposite to its expected value, so a run that never reaches the checks
    // fails.
    bool requirementBefore = true;
    bool requirementAfter = false;
    bool collectorBefore = true;
    bool collectorAfter = false;
    int balanceBefore = -1;
    int balanceAfter = -1;
    std::string stored;
    int since = 0;
    bool pushed = false;
    run.Run(
        [&](int)
        {
            std::string top = ProgramRun::TopScreenName();
            if (!pushed)
            {
                if (top != "MainMenu" && top != "Intro")
                {
                    return true;
                }
                // One local definition is tested on both sides of the unlock, so the unlock is the
                // only thing that changes. Its requirement names the same "shotgun" that is passed
                // to Unlock.
                MissionDefinition ability;
                ability.requirement = "ability,shotgun";
                requirementBefore = MissionManager::Get().IsRequirementMet(&ability);
                UnlockManager::Get().Unlock("shotgun", true);
                requirementAfter = MissionManager::Get().IsRequirementMet(&ability);
                GetScreenManager().PushScreenByName("WorldMap", 0);
                pushed = true;
                return true;
            }
            // The short-circuit order matters: the counter advances only on frames where the world
            // map is on top and ready, and the tenth such frame goes on.
            if (top != "WorldMap" || !ProgramRun::TopScreenReady() || ++since < 10)
            {
                return true;
            }
            const WorldMapServices& map = ScreenWorldMap_Services();
            // An unset callback counts as locked, so missing wiring shows up as a failure of the
            // second reading.
            collectorBefore = map.IsUnlocked != nullptr && map.IsUnlocked("crystal_collector");
            UnlockManager::Get().Unlock("crystal_collector", true);
            collectorAfter = map.IsUnlocked != nullptr && map.IsUnlocked("crystal_collector");
            // The developer's "Complete all".
            Screen* screen = Screen::FindScreen("WorldMap");
            balanceBefore = MetaCrystals::Get().GetAetherCrystals();
            // The button's component is handed directly to the screen's click handler, with no
            // mouse movement or frame between the two balance readings.
            screen->OnClick(screen->GetComp("cheat"));
            balanceAfter = MetaCrystals::Get().GetAetherCrystals();
            Profile* profile = ProfileManager::Get().GetActiveProfile();
            const char* value =
                profile != nullptr ? profile->GetValue("INFO", "aether_crystals", "value") : nullptr;
            // A missing profile or value becomes an empty string, which cannot equal the number
            // compared below.
            stored = value != nullptr ? value : "";
            return false;
        });
    EXPECT_FALSE(requirementBefore);
    EXPECT_TRUE(requirementAfter) << "an unlocked ability does not meet a mission's requirement";
    EXPECT_FALSE(collectorBefore);
    EXPECT_TRUE(collectorAfter) << "the world map does not see the crystal collector unlock";
    ASSERT_GE(balanceBefore, 0) << "the world map never came up";
    // With 250 crystals before, the balance must be 1250 and the profile must hold the text
    // "1250", so a payment that was counted but not stored also fails.
    EXPECT_EQ(balanceAfter, balanceBefore + 1000);
    EXPECT_EQ(stored, std::to_string(balanceAfter));
}
