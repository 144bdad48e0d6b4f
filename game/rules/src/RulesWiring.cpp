#include "rules/RulesServices.h"

#include "cv/AudioManager.h"
#include "framework/FrameworkHooks.h"
#include "framework/GameStage.h"
#include "framework/Timeline.h"
#include "rules/director/GameDirector.h"
#include "rules/director/DirectorWiring.h"
#include "rules/director/InputWiring.h"
#include "rules/director/CameraWiring.h"
#include "rules/missions/MissionWiring.h"
#include "rules/modes/PerkWiring.h"
#include "rules/progress/GameManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/ProgressHooks.h"

namespace
{
// The framework's games registry runs the game the timeline and the core activate; the level's colour
// grading comes from the director.
void InstallFrameworkRulesHooks()
{
    EmberlineRulesHooks& rulesHooks = GetEmberlineHooks().rules;
    if (rulesHooks.SetActiveGame == nullptr)
    {
        rulesHooks.SetActiveGame = GameImplementation_SetActive;
    }
    rulesHooks.GetColorGradingTables = [](const char** level, const char** escape)
    {
        GameDirector& director = GameDirector::Get();
        *level = director.GetColorGradingTable().CStr();
        *escape = director.GetActiveOverlayTable();
    };
}

// The timeline reads the profile and starts games through the rules layer's members of the table.
void InstallTimelineServices()
{
    TimelineServices& timeline = Timeline_Services();
    timeline.removeProfileValue = [](const char* array, const char* node, const char* key)
    {
        if (Profile* profile = ProfileManager::Get().GetActiveProfile())
        {
            profile->RemoveValue(array, node, key);
        }
    };
    timeline.queryProfile = [](const char* query) -> const char*
    {
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        return profile != nullptr ? profile->QueryValue(query) : nullptr;
    };
    // The saved progress: the event, its game and (where the game can save now) the game state.
    timeline.storeTimelineEvent = [](const char* /*name*/, const char* event)
    { GameManager::Get().StoreTimelineEvent(event); };
    timeline.stopMusic = [](float seconds) { AudioManager::Get()->StopMusic(seconds); };
    timeline.loadLevel = [](const char* level)
    {
        if (GameImplementation* game = GameImplementation_GetActive())
        {
            game->LoadLevel(level);
        }
    };
    timeline.setActiveGame = [](const char* name)
    {
        EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
        return rules.SetActiveGame != nullptr && rules.SetActiveGame(name);
    };
    // A resumed event loads the saved game state; a restart throws it away.
    timeline.hasSavedGame = [] { return GameManager::Get().SaveGameExists(); };
    timeline.loadSavedGame = [] { (void)GameManager::Get().LoadGameState(); };
    timeline.discardSavedGame = [] { GameManager::Get().DiscardSavedGame(); };
}
} // namespace

void Rules_InstallServices()
{
    // The rules fill the framework's rules hooks and the game manager's profile steps first.
    Rules_InstallProgressHooks();
    Rules_InstallDirector();
    // Perks, modifiers and loot behind the actors' and the director's hooks the director left empty.
    Rules_InstallPerks();
    // The camera's services over the director's own.
    Rules_InstallWorldServices();
    // Player input through the input manager's bindings, in place of the director's stand-in.
    Rules_InstallInput();
}

void Rules_InstallHooks()
{
    Rules_InstallServices();
    // Missions and achievements behind the director's events.
    Missions_InstallServices();
    InstallFrameworkRulesHooks();
    InstallTimelineServices();
}
