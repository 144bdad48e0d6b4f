#include "rules/missions/MissionWiring.h"

#include "cv/FeatureManager.h"
#include "cv/Manager.h"
#include "cv/cv_api.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/AchievementManager.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/GameManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"

namespace
{
// The answer events' earlier receiver (the leaderboards); the achievements see each event first.
void (*s_nextServiceResult)(cv_event_t* event) = nullptr;

void ServiceResult(cv_event_t* event)
{
    if (!AchievementManager::Get().HandleEvent(event) && s_nextServiceResult != nullptr)
    {
        s_nextServiceResult(event);
    }
}

template <typename F> void Fill(F& slot, F value)
{
    if (slot == nullptr)
    {
        slot = value;
    }
}
} // namespace

void Missions_InstallServices()
{
    DirectorServices& director = GameDirector::Get().Services();
    Fill(
        director.MissionsLevelStarted, +[] { MissionManager::Get().OnLevelStarted(); });
    Fill(
        director.MissionsLevelFinished, +[](int level, int chapter, int plane)
                                        { MissionManager::Get().OnLevelFinished(level, chapter, plane); });
    Fill(
        director.MissionsPlayerDied, +[] { MissionManager::Get().OnPlayerDied(); });
    Fill(
        director.MissionsScore, +[](float score) { MissionManager::Get().OnScore(score); });
    Fill(
        director.MissionsCharacterLevel, +[](int level) { MissionManager::Get().OnCharacterLevel(level); });
    Fill(
        director.MissionsItemCollected,
        +[](SOActor* pickup, int itemType) { MissionManager::Get().OnItemCollected(pickup, itemType); });
    Fill(
        director.MissionsMechUsed, +[] { MissionManager::Get().OnMechUsed(); });
    Fill(
        director.UpdateMissions, +[](float dt) { MissionManager::Get().Update(dt); });
    Fill(
        director.MissionsMultikill, +[](int tier) { MissionManager::Get().OnMultikill(tier); });
    Fill(
        director.MissionsEnemyKilled, +[](SOActor* actor) { MissionManager::Get().OnEnemyKilled(actor); });

    // The game's statistic events go to the engine's statistic table, which hands them on to the platform's
    // statistics service where there is one. The table carries the event's name only.
    Fill(
        director.SendStatisticsEvent,
        +[](const char* name, int, int) { Framework_SendStatisticEvent(name); });
    Fill(
        MetaGame::Get().Services().SendAnalyticsEvent,
        +[](const char* name, const char* const*, const int*, int) { Framework_SendStatisticEvent(name); });

    // The missions ask the director's answers, read at each call so that later fillers count.
    MissionServices& missions = MissionManager::Get().Services();
    Fill(
        missions.SendStatisticEvent, +[](const char* name) { Framework_SendStatisticEvent(name); });
    Fill(
        missions.IsMetaPerkActive,
        +[](const char* id)
        {
            bool (*active)(const char*) = GameDirector::Get().Services().IsMetaPerkActive;
            return active != nullptr && active(id);
        });
    Fill(
        missions.IsUnlocked, +[](const char* id) { return UnlockManager::Get().IsUnlocked(id); });
    Fill(
        missions.LogPlayEvent,
        +[](const char* text)
        {
            void (*log)(const char*) = GameDirector::Get().Services().LogPlayEvent;
            if (log != nullptr)
            {
                log(text);
            }
        });

    // Crystals gained count for crystal quests and achievements; meta perks unlocked or bought count for
    // the meta perk missions.
    Fill(
        MetaCrystals::Get().Services().OnItemsAdded,
        +[](int itemType, int amount) { MissionManager::Get().OnItemsAdded(itemType, amount); });
    Fill(
        UnlockManager::Get().Services().OnMetaPerkReceived,
        +[](const char* id, bool purchased) { MissionManager::Get().OnMetaPerkReceived(id, purchased); });

    EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
    Fill(
        rules.IsAchievementUnlocked,
        +[](const char* id) { return AchievementManager::Get().IsAchievementUnlocked(id); });

    ScreenManagerServices& screens = ScreenManager_Services();
    if (screens.isAchievementNotificationShowing == nullptr)
    {
        screens.isAchievementNotificationShowing = [] { return AchievementManager::Get().IsInitialized(); };
        screens.tickAchievementNotification = [](float dt) { AchievementManager::Get().UpdateBanners(dt); };
        screens.drawAchievementNotification = [] { AchievementManager::Get().DrawBanners(); };
    }
    // The game manager's start-up steps: the games and their Lua functions after the profiles, then the
    // achievements; the missions are built at both, the second time with the unlocked achievements known.
    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    Fill(
        manager.InitializeGames,
        +[]
        {
            GameManager::Get().Initialize();
            MissionManager::Get().Init();
        });
    Fill(
        manager.InitializeAchievements, +[] { Missions_StartAfterProfiles(); });
    CVI_SetGameManagerHooks(&manager);

    if (screens.serviceResultEvent != ServiceResult)
    {
        s_nextServiceResult = screens.serviceResultEvent;
        screens.serviceResultEvent = ServiceResult;
    }
}

void Missions_StartAfterProfiles()
{
    if (!AchievementManager::Get().IsInitialized() &&
        GetFeatureManager().ProductFeatureExists("ACHIEVEMENTS"))
    {
        AchievementManager::Get().Init();
    }
    MissionManager::Get().Init();
}
