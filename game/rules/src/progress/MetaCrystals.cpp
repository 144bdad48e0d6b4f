/*
 * Keeps the player's crystal balance and the green crystal's place, and answers questions about
 * picked-up crystals, collectibles, elder signs and kills from the active profile. The profile
 * holds all of this as text; balance and the green fields are cached copies that ReloadCrystals
 * refreshes, so it has to run when another profile becomes active. Changes are written into the
 * profile's values, but saving the profiles is left to the caller. Rules_InstallCrystals connects
 * these methods to the campaign and the director, filling just the slots that are still empty.
 */
#include "rules/progress/MetaCrystals.h"

#include <cstdlib>
#include <cstring>

#include "cv/Clock.h"
#include "cv/DataManager.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "cv/UnsetHook.h"

namespace
{
Profile* ActiveProfile()
{
    return ProfileManager::Get().GetActiveProfile();
}

// A missing profile, missing value or text that is not a number all count as 0, so callers cannot
// tell "never stored" from a stored 0.
int32_t ProfileInteger(Profile* profile, const char* array, const char* node, const char* key)
{
    const char* text = profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
    return text != nullptr ? atoi(text) : 0;
}

void (*s_resetDirector)() = nullptr;
} // namespace

MetaCrystals& MetaCrystals::Get()
{
    static MetaCrystals crystals;
    return crystals;
}

// Adds a positive amount or spends a negative one, starting from the profile's stored number and
// not from the cached balance. Spending more than is there returns false before anything is
// written: with 5 stored, -5 leaves 0 and -6 is refused.
bool MetaCrystals::ChangeCrystals(int32_t amount, bool notifyMissions)
{
    Profile* profile = ActiveProfile();
    if (amount > 0)
    {
        if (profile != nullptr)
        {
            int64_t total =
                (int64_t)ProfileInteger(profile, "INFO", "total_collected_crystals", "value") + amount;
            profile->SetValueFormat("INFO", "total_collected_crystals", "value", "%lld", (long long)total);
            const char* shown = profile->GetValue("UI_HINTS", "collection", "show");
            // A stored "0" is left alone, so a hint that was switched off is not switched on again
            // by the next crystal.
            if (shown == nullptr || strcmp(shown, "0") != 0)
            {
                profile->SetValue("UI_HINTS", "collection", "show", "1");
            }
        }
        if (notifyMissions && CV_HookSet(services.OnItemsAdded, "CrystalServices.OnItemsAdded"))
        {
            services.OnItemsAdded(8, amount);
        }
    }
    // The sum is made in 64 bits, so adding to a balance near the 32-bit maximum cannot overflow
    // before it is capped below.
    int64_t next = (int64_t)ProfileInteger(profile, "INFO", "aether_crystals", "value") + amount;
    if (amount < 0 && next < 0)
    {
        return false;
    }
    // The stored text is read back as a 32-bit number.
    next = next > INT32_MAX ? INT32_MAX : next;
    balance = (int32_t)next;
    if (profile != nullptr)
    {
        profile->SetValueFormat("INFO", "aether_crystals", "value", "%d", balance);
    }
    CampaignServices& campaign = MetaGame::Get().Services();
    if (campaign.SendAnalyticsEvent != nullptr)
    {
        const char* keys[] = {"Amount"};
        // The event carries the new balance, not the amount that was added or spent.
        int values[] = {balance};
        campaign.SendAnalyticsEvent("CrystalAmount", keys, values, 1);
    }
    return true;
}

void MetaCrystals::ReloadCrystals()
{
    Profile* profile = ActiveProfile();
    balance = ProfileInteger(profile, "INFO", "aether_crystals", "value");
    greenLevel = ProfileInteger(profile, "INFO", "green_crystal_location", "level");
    greenChapter = ProfileInteger(profile, "INFO", "green_crystal_location", "chapter");
    if (greenChapter == 0)
    {
        StoreCrystalLocation();
    }
}

// Moves the green crystal only when it lies in the current level and chapter; otherwise the place
// is kept and just written again.
void MetaCrystals::StoreCrystalLocation()
{
    MetaGame& meta = MetaGame::Get();
    int32_t level = meta.GetCurrentLevel();
    int32_t chapter = meta.GetCurrentChapter();
    if (greenLevel == level && greenChapter == chapter)
    {
        // Draws until the place differs from the current level. Levels run from 0 to 8 and
        // chapters from 1 to 3, so 27 places are possible and at most one is refused.
        do
        {
            greenLevel = rand() % 9;
            greenChapter = rand() % 3 + 1;
        } while (greenLevel == level && greenChapter == chapter);
    }
    if (Profile* profile = ActiveProfile())
    {
        profile->SetValueFormat("INFO", "green_crystal_location", "level", "%d", greenLevel);
        profile->SetValueFormat("INFO", "green_crystal_location", "chapter", "%d", greenChapter);
    }
}

// Answers how many crystals of a level are still counted as taken; -1 stands for the current level
// or chapter. Although const, it changes the profile by dropping records that have run out.
int32_t MetaCrystals::GetCollectedCrystals(int32_t level, int32_t chapter) const
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr)
    {
        return 0;
    }
    MetaGame& meta = MetaGame::Get();
    String key;
    key.AssignFormat("LEVEL_%d_%d", chapter == -1 ? meta.GetCurrentChapter() : chapter,
                     level == -1 ? meta.GetCurrentLevel() : level);
    const char* time = profile->GetValue("CRYSTALS_COLLECTED", key.CStr(), "time_collected");
    uint64_t until = time != nullptr ? strtoull(time, nullptr, 10) : 0;
    uint64_t now = (uint64_t)CV_Core_GetTimeSecondsElapsedSinceEpoch();
    // The stored time works as an end time in seconds: with 1000 stored, the count holds at 999,
    // and at 1000 both values are removed and the answer is 0. A missing time reads as 0 and so
    // has run out too.
    if (now < until)
    {
        return ProfileInteger(profile, "CRYSTALS_COLLECTED", key.CStr(), "crystals_collected");
    }
    profile->RemoveValue("CRYSTALS_COLLECTED", key.CStr(), "time_collected");
    profile->RemoveValue("CRYSTALS_COLLECTED", key.CStr(), "crystals_collected");
    return 0;
}

bool MetaCrystals::IsCollectionRewardCollected() const
{
    Profile* profile = ActiveProfile();
    MetaGame& meta = MetaGame::Get();
    int32_t index = meta.GetCurrentLevel();
    if (profile == nullptr || index < 0 || index >= meta.GetLevelCount())
    {
        return false;
    }
    const LevelDefinition& level = meta.GetLevel(index);
    if (level.collectionCategory.IsEmpty() || level.collectionPiece.IsEmpty())
    {
        return false;
    }
    const char* state =
        profile->GetValue("COLLECTIBLES", level.collectionCategory.CStr(), level.collectionPiece.CStr());
    // Both "1" and "2" count as owned; OnLevelWon in the campaign code writes the "1".
    return state != nullptr && (strcmp(state, "1") == 0 || strcmp(state, "2") == 0);
}

int32_t MetaCrystals::GetElderSignCount(int32_t plane) const
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr || plane < 0)
    {
        return 0;
    }
    int32_t count = 0;
    // Asks for 50 keys, five chapters of ten levels, such as LEVEL_1_0_9 for plane 1. Keys the
    // profile does not hold add nothing.
    for (int chapter = 0; chapter <= 4; ++chapter)
    {
        for (int level = 0; level <= 9; ++level)
        {
            String key;
            key.AssignFormat("LEVEL_%d_%d_%d", plane, chapter, level);
            const char* sign = profile->GetValue("ELDER_SIGNS", key.CStr(), "elder_sign");
            count += sign != nullptr && strcmp(sign, "1") == 0 ? 1 : 0;
        }
    }
    return count;
}

void MetaCrystals::LoadKillCounts()
{
    Array<MonsterKillTally>& tally = GameDirector::Get().GetMonsterKillTally();
    // Emptied first, so that loading again replaces the tallies instead of adding each monster a
    // second time.
    tally.Empty();
    Profile* profile = ActiveProfile();
    DMDatabase* encyclopedia = DataManager::GetFrameworkInstance()->GetDatabase("monsterpedia.xml");
    for (int i = 0; encyclopedia != nullptr && i < encyclopedia->GetNumberOfArrays(); ++i)
    {
        DMArray* array = encyclopedia->GetArrayByIndex(i);
        const char* id = array != nullptr ? array->GetId() : nullptr;
        if (id == nullptr)
        {
            continue;
        }
        MonsterKillTally entry;
        // The index in the database, not in the tally: arrays without an id are skipped, so the
        // two can differ.
        entry.position = i;
        entry.monsterType.Assign(id);
        entry.killsBefore = ProfileInteger(profile, "KILLCOUNT", id, "kills");
        entry.killLevel = ProfileInteger(profile, "KILLCOUNT", id, "kill_level");
        entry.killsThisLevel = 0;
        tally.Add(entry);
    }
}

// Each slot is filled only when empty, so a service installed earlier keeps its place and a second
// call changes nothing.
void Rules_InstallCrystals()
{
    CampaignServices& campaign = MetaGame::Get().Services();
    if (campaign.GetCollectedCrystals == nullptr)
    {
        campaign.GetCollectedCrystals = [](int level, int chapter)
        { return (int)MetaCrystals::Get().GetCollectedCrystals(level, chapter); };
    }
    if (campaign.GetGreenCrystalLocation == nullptr)
    {
        campaign.GetGreenCrystalLocation = [](int* chapter, int* level)
        {
            MetaCrystals& crystals = MetaCrystals::Get();
            *chapter = crystals.GetGreenCrystalChapter();
            *level = crystals.GetGreenCrystalLevel();
            return true;
        };
    }
    if (campaign.ReloadKillCounts == nullptr)
    {
        campaign.ReloadKillCounts = [] { MetaCrystals::Get().LoadKillCounts(); };
    }
    DirectorServices& director = GameDirector::Get().Services();
    if (director.StoreCrystalLocation == nullptr)
    {
        director.StoreCrystalLocation = [] { MetaCrystals::Get().StoreCrystalLocation(); };
    }
    if (director.IsCollectionRewardCollected == nullptr)
    {
        director.IsCollectionRewardCollected = []
        { return MetaCrystals::Get().IsCollectionRewardCollected(); };
    }
    // The director's reset reloads the crystals.
    EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
    // The saved pointer also marks the wrapper as installed. Without that test a second call would
    // save the wrapper itself, and the next reset would call itself without end.
    if (s_resetDirector == nullptr && rules.ResetDirector != nullptr)
    {
        s_resetDirector = rules.ResetDirector;
        rules.ResetDirector = []
        {
            s_resetDirector();
            MetaCrystals::Get().ReloadCrystals();
        };
    }
}
