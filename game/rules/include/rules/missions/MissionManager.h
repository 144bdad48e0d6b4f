// The live missions of the active profile (every achievement not yet unlocked and every open quest), the
// daily quests with their once-a-day replacement, the game's events passed on to the missions, the quest
// rewards and the finished achievements.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "rules/missions/Mission.h"

class DMDatabase;
class SOActor;

// What the missions need of parts outside this layer or not built yet. A member left null gives: meta
// perks and unlocks inactive, no crystals paid, nothing logged, the wall clock of the engine.
struct MissionServices
{
    bool (*IsMetaPerkActive)(const char* id);
    bool (*IsUnlocked)(const char* id);
    // Crystals with the missions told of the gain (MissionManager::OnItemsAdded with type 8).
    void (*ChangeCrystals)(int amount, bool notify);
    void (*LogPlayEvent)(const char* text);
    void (*SendStatisticEvent)(const char* name);
    // Seconds since the epoch.
    int64_t (*GetTime)();
};

class MissionManager
{
  public:
    enum
    {
        QUEST_INTERVAL = 86400,
        MAX_OPEN_QUESTS = 6,
    };

    static MissionManager& Get();
    MissionManager() = default;
    ~MissionManager();
    MissionManager(const MissionManager&) = delete;
    MissionManager& operator=(const MissionManager&) = delete;

    void SetServices(const MissionServices& value) { services = value; }
    MissionServices& Services() { return services; }

    // Rebuilds everything for the active profile from "achievements/achievements.xml" and
    // "quests/quests.xml".
    void Init();
    // The same with the two databases given (either may be null).
    void InitWithDatabases(DMDatabase* achievements, DMDatabase* quests);
    // Deletes every mission and definition.
    void Clear();
    // Rebuilds the missions when the active profile is another than the one they were built for (a profile
    // switch or reload); true when it rebuilt. The missions' counts of the same profile are kept.
    bool FollowActiveProfile();

    Mission* CreateMission(const MissionDefinition* definition);
    const MissionDefinition* FindDefinition(const char* id) const;
    // How the log names a mission: as the Achievements and Quests screens do, its text with the numbers
    // filled in (a mission that keeps no description of its own has its definition's), else its id.
    String LoggedName(const Mission& mission) const;
    Mission* AddMissionById(const char* id);
    void SaveQuests();

    int GetNumberOfMissions() const { return missions.Count(); }
    Mission* GetMission(int index) const;
    int GetNumberOfQuests() const;
    Mission* GetQuestByIndex(int n) const;
    void UpdateDailyQuests();
    int64_t GetSecondsUntilNextQuest() const;
    bool AreQuestsUnlocked() const;
    String PickRandomQuest() const;
    Mission* ReplaceQuest(int n);
    bool IsRequirementMet(const MissionDefinition* definition) const;

    void OnLevelStarted();
    void OnLevelFinished(int level, int chapter, int difficulty);
    void OnPlayerDied();
    void OnEnemyKilled(SOActor* actor);
    void OnMechUsed();
    void OnItemCollected(SOActor* pickup, int itemType);
    void OnItemsAdded(int itemType, int count);
    void OnMultikill(int tier);
    void OnCharacterLevel(int level);
    void OnScore(float score);
    void OnMetaPerkReceived(const char* perkId, bool purchased);
    void OnPerkChosen(const char* perkId);

    void Update(float dt);
    void CompleteMission(Mission* mission);
    void ReportAchievement(const char* id);

    // The reward a quest definition pays on the highest plane reached.
    int GetMissionReward(const MissionDefinition* definition) const;

  private:
    void LoadDefinitions(DMDatabase* database, const char* array, bool achievements);
    bool Takes(const Mission* mission) const;
    int64_t Now() const;
    int CountOpenQuests() const;
    uint64_t ReadTime(const char* node) const;
    void WriteTime(const char* node, uint64_t value);

    Array<Mission*> missions;
    Array<MissionDefinition*> definitions;
    float removalTimer = 0.0f;
    // The serial of the profile the missions were built for (0: none).
    uint32_t builtFor = 0;
    MissionServices services = {};
};
