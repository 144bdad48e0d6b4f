// The behaviours' requests of the rules: the spawn budget, the running game mode, the statues' and
// pick-ups' counters, the tutorials and the play log, answered by the director.
#include "actors/behaviors/BehaviorServices.h"
#include "actors/core/SOActor.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/WavesMode.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
GameDirector& D()
{
    return GameDirector::Get();
}

// The overlay is pushed first and then told which tutorial to show. Each hook is tested on its
// own, so an unset one skips just its own step, and the slow-down below does not depend on either
// of them.
void ShowTutorial(const char* kind, const char* dilationName, void*)
{
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
    {
        screens.PushScreen("TutorialOverlay", 0);
    }
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        screens.SendScreenMessage("TutorialOverlay", "TUTORIAL", kind);
    }
    // A null name means the tutorial leaves the game's speed alone.
    if (dilationName != nullptr)
    {
        D().AddTimeDilation(dilationName, false, 4.0f, 0.0f);
    }
}
} // namespace

void Rules_InstallBehaviorServices()
{
    // This is a copy of the behaviours' table: nothing changes for them until it is handed back at
    // the end, and members not assigned here keep what was installed before. The lambdas capture
    // nothing and ask for the director at the time of the call, so they hold no pointer to it.
    ActorBehaviorServices services = Actors_GetBehaviorServices();
    services.addSpawner = [](SOActor* spawner, void*) { D().GetSpawnQuota().RegisterSpawner(spawner); };
    services.reserveSpawns = [](int32_t count, bool shooter, void*)
    { return D().GetSpawnQuota().Reserve(count, shooter); };
    services.releaseSpawns = [](int32_t count, bool shooter, void*)
    { D().GetSpawnQuota().Release(count, shooter); };
    services.getNumberOfLivingEnemies = [](void*) { return (int32_t)D().GetNumberOfLivingEnemies(); };
    services.canSpawnEnemies = [](void*) { return D().CanSpawnEnemies(); };
    services.getActiveDifficulty = [](void*) { return (int32_t)MetaGame::Get().GetActiveDifficulty(); };
    services.raiseDifficultyStep = [](void*) { MetaGame::Get().IncreaseDifficultyPosition(); };
    // The power arrives as a float and loses its fraction: 2.9 summons with 2.
    services.addPulseSummoningWave = [](float power, float seconds, void*)
    { WavesMode::AddPulseSummoningWave((int)power, seconds); };
    // A statue that reached its final stage flashes the screen; destroyed, it is to be replaced.
    services.recordStatueFinalStage = [](uint32_t time, void*)
    { D().GetLevelState().statueAwakeningTime = (int32_t)time; };
    services.countCompletedStatue = [](void*) { D().GetLevelState().statuesActivated++; };
    services.onItemCollected = [](SOActor* collector, SOActor* pickup, int32_t type, void*)
    { D().OnItemCollected(collector, pickup, type); };
    services.removeOutdatedWeaponPickups = [](void*) { D().RemoveObsoleteWeaponPickups(); };
    services.countSupplyCollected = [](SOActor* pickup, void*) { D().CountSupplyCollected(pickup); };
    // The level's objective was taken.
    services.setLevelCompleted = [](void*)
    {
        LevelState& state = D().GetLevelState();
        state.objectiveTaken = true;
        state.tutorialGoalDone = true;
    };
    services.getExplosionManager = [](void*) { return &D().GetExplosionManager(); };
    services.addCrystal = [](void*) { D().GetLevelState().crystals++; };
    services.addEnergyPoint = [](void*) { D().GetLevelState().batteries++; };
    // The count never goes below zero.
    services.spendEnergyPoints = [](int32_t count, void*)
    {
        // A reference, so the assignment below changes the level state itself. With 3 batteries,
        // spending 2 leaves 1 and spending 5 leaves 0. A count of 0 or less is ignored, so a
        // negative one cannot add batteries.
        int32_t& batteries = D().GetLevelState().batteries;
        if (count > 0)
        {
            batteries = count < batteries ? batteries - count : 0;
        }
    };
    services.getBitmap = [](const char* name, void*) -> cv_bitmap_t*
    {
        // The engine table and its graphics part are tested at each call; the behaviour gets null
        // instead of a bitmap while one of them is absent.
        cv_api_t* api = Framework_GetEngineApi();
        return api != nullptr && api->graphics != nullptr && api->graphics->GetBitmap != nullptr
                   ? api->graphics->GetBitmap(name)
                   : nullptr;
    };
    // Unlike the members above, which are overwritten, this one and the play log are filled only
    // when empty, so an implementation installed earlier stays in place.
    if (services.showTutorial == nullptr)
    {
        services.showTutorial = ShowTutorial;
    }
    if (services.addPlayEvent == nullptr)
    {
        services.addPlayEvent = [](const char* text, void*)
        {
            DirectorServices& director = D().Services();
            // The director's logger is looked up per event, so one that is installed after this
            // function ran is still used; without one the event is dropped.
            if (director.LogPlayEvent != nullptr)
            {
                director.LogPlayEvent(text);
            }
        };
    }
    Actors_SetBehaviorServices(&services);
}
