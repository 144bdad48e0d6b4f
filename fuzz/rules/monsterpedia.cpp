// The monsterpedia: arbitrary bytes as "monsterpedia.xml" in the data manager, read for the kill tallies of a
// profile (one per monster array, with the kills the profile holds) and for every monster's kill-level base,
// the kills each level needs and the level a count of kills reaches.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "../ManagedDatabase.h"
#include "../TempContent.h"
#include "QuietRulesApi.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

namespace
{
const char kFile[] = "monsterpedia.xml";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("monsterpedia");
    quietrules::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase* database = PutManagedDatabase(kFile, data, size);
    if (database == nullptr)
    {
        return 0;
    }
    Profile* profile = ProfileManager::Get().CreateProfile(0);
    for (int a = 0; a < database->GetNumberOfArrays() && a < 8; ++a)
    {
        const char* id = database->GetArrayByIndex(a)->GetId();
        if (id != nullptr && profile != nullptr)
        {
            profile->SetValueFormat("KILLCOUNT", id, "kills", "%d", a * 37);
        }
    }
    MetaCrystals::Get().LoadKillCounts();
    const Array<MonsterKillTally>& tally = GameDirector::Get().GetMonsterKillTally();
    for (const MonsterKillTally& entry : tally)
    {
        const char* monster = entry.monsterType.CStr();
        const int base = GameDirector::GetKillLevelBase(monster);
        if (base <= 0)
        {
            __builtin_trap();
        }
        for (int level = 0; level < 12; ++level)
        {
            const int needed = GameDirector::GetKillLevelRequirement(monster, level);
            // The level that many kills reach is at least the level they were asked for.
            if (needed < INT_MAX && GameDirector::GetKillLevelForCount(monster, needed) < level)
            {
                __builtin_trap();
            }
        }
        for (int kills : {0, 1, 99, 100, 12345, INT_MAX})
        {
            GameDirector::GetKillLevelForCount(monster, kills);
        }
        GameDirector::GetKillLevel(monster);
        GameDirector::GetKillCount(monster);
    }
    GameDirector::Get().GetMonsterKillTally().Empty();
    ProfileManager::Get().Shutdown();
    ReleaseManagedDatabases();
    return 0;
}
