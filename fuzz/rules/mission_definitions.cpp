// Achievement and quest files: arbitrary bytes read as an XML database and used as both definition files,
// every mission fed each kind of event, its texts formatted, quests picked and replaced, then dropped.
#include <cstddef>
#include <cstdint>

#include "cv/DataManager.h"
#include "rules/missions/MissionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.SetName("quests/fuzz.xml");
    database.LoadFromMemory(data, size);
    MissionManager& missions = MissionManager::Get();
    MissionServices services = {};
    services.IsMetaPerkActive = [](const char*) { return true; };
    services.IsUnlocked = [](const char*) { return true; };
    services.GetTime = []() -> int64_t { return 1700000000; };
    missions.SetServices(services);
    missions.InitWithDatabases(&database, &database);
    missions.OnLevelStarted();
    missions.OnLevelFinished(1, 1, 0);
    missions.OnEnemyKilled(nullptr);
    missions.OnMechUsed();
    missions.OnItemsAdded(8, 5);
    missions.OnMultikill(1);
    missions.OnCharacterLevel(3);
    missions.OnScore(1234.5f);
    missions.OnMetaPerkReceived("quests", true);
    for (int i = 0; i < missions.GetNumberOfMissions(); ++i)
    {
        Mission* mission = missions.GetMission(i);
        volatile int length = mission->GetDescription().Length() + mission->GetProgressText().Length();
        (void)length;
        missions.CompleteMission(mission);
    }
    missions.ReplaceQuest(0);
    missions.Update(1.0f);
    // The definitions point into the database: they go before it does.
    missions.Clear();
    missions.SetServices(MissionServices());
    return 0;
}
