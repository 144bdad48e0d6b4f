/*
 * Owns the mission definitions and the running missions, and keeps them in step with the active
 * profile. Building loads both databases, creates the achievements still locked, restores saved
 * quests and then hands out daily quests that are due. Game events pass through Takes to each
 * mission that may progress; CompleteMission pays a finished quest, and Update later removes it.
 * The serial in builtFor ties the list to one profile, and SaveQuests rebuilds the list when that
 * serial has changed. Quest timing rests on two times stored in the profile, one for giving and
 * one for replacing.
 */
#include "rules/missions/MissionManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "framework/FrameworkHooks.h"
#include "rules/missions/AchievementManager.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "cv/UnsetHook.h"

namespace
{
const char* const kQuestArray = "CURRENT_QUESTS";
const char* const kQuestTimes = "QUESTS";

Profile* Active()
{
    return ProfileManager::Get().GetActiveProfile();
}

uint32_t ActiveSerial()
{
    Profile* profile = Active();
    return profile != nullptr ? profile->GetSerial() : 0;
}

String Text(const DMNode* node, const char* key)
{
    const char* text = node->GetValue(key);
    return String(text != nullptr ? text : "");
}
} // namespace

// Some mission kinds are built without a description key, so the definition's text is tried next,
// formatted with the mission's own target. The raw id is the last resort.
String MissionManager::LoggedName(const Mission& mission) const
{
    String name = mission.GetDescription();
    const MissionDefinition* definition = FindDefinition(mission.GetId());
    if (name.IsEmpty() && definition != nullptr)
    {
        name = mission.FormatDescription(definition->description.CStr());
    }
    return name.IsEmpty() ? String(mission.GetId()) : name;
}

MissionManager& MissionManager::Get()
{
    static MissionManager manager;
    return manager;
}

MissionManager::~MissionManager()
{
    Clear();
}

// Deletes every mission and definition, so pointers from GetMission, GetQuestByIndex or
// FindDefinition are dead afterwards. The data nodes belong to the database and are not freed.
void MissionManager::Clear()
{
    for (int i = 0; i < missions.Count(); ++i)
    {
        delete missions[i];
    }
    missions.Empty();
    for (int i = 0; i < definitions.Count(); ++i)
    {
        delete definitions[i];
    }
    definitions.Empty();
    removalTimer = 0.0f;
}

void MissionManager::Init()
{
    DataManager* data = DataManager::GetFrameworkInstance();
    InitWithDatabases(data->GetDatabase("achievements/achievements.xml"),
                      data->GetDatabase("quests/quests.xml"));
}

void MissionManager::LoadDefinitions(DMDatabase* database, const char* arrayName, bool achievements)
{
    DMArray* array = database != nullptr ? database->GetArray(arrayName) : nullptr;
    for (int i = 0; array != nullptr && i < array->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = array->GetNodeByIndex(i);
        if (node == nullptr)
        {
            continue;
        }
        MissionDefinition* definition = new MissionDefinition();
        definition->id = node->GetId() != nullptr ? node->GetId() : "";
        definition->type = Text(node, "type");
        definition->description = Text(node, achievements ? "desc_pre" : "description");
        definition->icon = Text(node, "icon");
        definition->name = Text(node, "name");
        definition->requirement = Text(node, "requirement");
        definition->isAchievement = achievements;
        // The node is borrowed, and mission constructors read it whenever a quest is created,
        // which can be long after loading. The database must therefore outlive the definitions.
        definition->node = node;
        const char* points = node->GetValue("points");
        definition->points = points != nullptr ? (float)atof(points) : 0.0f;
        // Achievements get no progress descriptor, so their progress text comes out empty.
        if (!achievements)
        {
            definition->progressDescriptor = Text(node, "progress_descriptor");
        }
        const char* level = node->GetValue("required_level");
        definition->requiredLevel = level != nullptr ? atoi(level) : 0;
        definitions.Add(definition);
    }
}

void MissionManager::InitWithDatabases(DMDatabase* achievements, DMDatabase* quests)
{
    Clear();
    // Must be set before UpdateDailyQuests runs below. That call can reach SaveQuests, which
    // compares this serial; with a stale one it would start Init again, and so on without end.
    builtFor = ActiveSerial();
    LoadDefinitions(achievements, "ACHIEVEMENTS", true);
    LoadDefinitions(quests, "QUESTS", false);
    for (int i = 0; i < definitions.Count(); ++i)
    {
        if (definitions[i]->isAchievement &&
            !AchievementManager::Get().IsAchievementUnlocked(definitions[i]->id.CStr()))
        {
            CreateMission(definitions[i]);
        }
    }
    Profile* profile = Active();
    int saved = profile != nullptr ? profile->GetNumberOfNodesInArray(kQuestArray) : 0;
    for (int p = 0; p < saved; ++p)
    {
        const MissionDefinition* definition =
            FindDefinition(profile->GetArrayNodeValueByIndex(kQuestArray, p, "mission_id"));
        // Only quests come back from the quest list; a saved achievement id would make a second copy.
        if (definition == nullptr || definition->isAchievement)
        {
            continue;
        }
        Mission* mission = CreateMission(definition);
        if (mission != nullptr)
        {
            mission->LoadProgress(p);
        }
    }
    UpdateDailyQuests();
}

// The manager owns what is returned. New missions go to the end of the list, which ReplaceQuest
// relies on; an unknown type adds nothing and gives null.
Mission* MissionManager::CreateMission(const MissionDefinition* definition)
{
    if (definition == nullptr)
    {
        return nullptr;
    }
    const String& type = definition->type;
    Mission* mission = nullptr;
    if (type == "FINISH_LEVEL")
    {
        mission = new FinishLevelMission(*definition);
    }
    else if (type == "KILL_ENEMIES")
    {
        mission = new KillEnemiesMission(*definition);
    }
    else if (type == "USE_MECH")
    {
        mission = new UseMechMission(*definition);
    }
    else if (type == "COLLECT_ITEMS")
    {
        mission = new CollectItemsMission(*definition);
    }
    else if (type == "REACH")
    {
        mission = new ReachMission(*definition);
    }
    else if (type == "RECEIVE_META_PERK")
    {
        mission = new ReceiveMetaPerkMission(*definition);
    }
    else if (type == "CHOOSE_PERK")
    {
        mission = new ChoosePerkMission(*definition);
    }
    if (mission != nullptr)
    {
        missions.Add(mission);
    }
    return mission;
}

// The first match wins, and achievements are loaded ahead of quests, so ids need to be unique
// across both lists.
const MissionDefinition* MissionManager::FindDefinition(const char* id) const
{
    if (id == nullptr)
    {
        return nullptr;
    }
    for (int i = 0; i < definitions.Count(); ++i)
    {
        if (definitions[i]->id == id)
        {
            return definitions[i];
        }
    }
    return nullptr;
}

Mission* MissionManager::AddMissionById(const char* id)
{
    return CreateMission(FindDefinition(id));
}

Mission* MissionManager::GetMission(int index) const
{
    return index >= 0 && index < missions.Count() ? missions[index] : nullptr;
}

// Returns true after a rebuild, which has deleted all earlier missions; a caller must then drop
// any Mission pointer it holds. Having no profile counts as serial 0.
bool MissionManager::FollowActiveProfile()
{
    if (builtFor == ActiveSerial())
    {
        return false;
    }
    Init();
    return true;
}

void MissionManager::SaveQuests()
{
    // Without a profile there is nothing of the missions to write.
    Profile* profile = Active();
    if (profile == nullptr)
    {
        return;
    }
    // Missions of another profile are never written over this one's: they are built anew from it (which
    // saves them).
    if (FollowActiveProfile())
    {
        return;
    }
    // The array is written from scratch, so quests that were removed leave no node behind. Node
    // names are list indices that also count achievements and may have gaps, such as "2" and "5";
    // loading goes by position and does not mind.
    profile->RemoveArray(kQuestArray);
    for (int i = 0; i < missions.Count(); ++i)
    {
        if (!missions[i]->isAchievement)
        {
            missions[i]->SaveProgress(i);
        }
    }
    ProfileManager::Get().SaveAllProfiles();
}

int MissionManager::GetNumberOfQuests() const
{
    return CountOpenQuests();
}

// A completed quest still counts until Update removes it, so it holds its place against
// MAX_OPEN_QUESTS.
int MissionManager::CountOpenQuests() const
{
    int count = 0;
    for (int i = 0; i < missions.Count(); ++i)
    {
        count += missions[i]->isAchievement ? 0 : 1;
    }
    return count;
}

Mission* MissionManager::GetQuestByIndex(int n) const
{
    if (n < 0)
    {
        return nullptr;
    }
    // The short-circuit lowers n for quests only. In a list of achievement, quest A, achievement,
    // quest B, n = 1 falls to 0 at A and matches at B.
    for (int i = 0; i < missions.Count(); ++i)
    {
        if (!missions[i]->isAchievement && n-- == 0)
        {
            return missions[i];
        }
    }
    return nullptr;
}

int64_t MissionManager::Now() const
{
    return services.GetTime != nullptr ? services.GetTime() : CV_Core_GetTimeSecondsElapsedSinceEpoch();
}

// A time that was never stored reads as 0, which UpdateDailyQuests takes as "no quest given yet".
uint64_t MissionManager::ReadTime(const char* node) const
{
    Profile* profile = Active();
    const char* text = profile != nullptr ? profile->GetValue(kQuestTimes, node, "value") : nullptr;
    return text != nullptr ? strtoull(text, nullptr, 10) : 0;
}

void MissionManager::WriteTime(const char* node, uint64_t value)
{
    Profile* profile = Active();
    if (profile != nullptr)
    {
        profile->SetValueFormat(kQuestTimes, node, "value", "%lu", (unsigned long)value);
    }
}

bool MissionManager::AreQuestsUnlocked() const
{
    return CV_HookSet(services.IsMetaPerkActive, "MissionServices.IsMetaPerkActive") &&
           services.IsMetaPerkActive("quests");
}

void MissionManager::UpdateDailyQuests()
{
    int64_t now = Now();
    // Stored unsigned; a time before the epoch is not a real clock and would only wrap.
    int64_t last = (int64_t)ReadTime("last_time_quest_given");
    if (!AreQuestsUnlocked())
    {
        // While quests are locked the stored time is kept just over one interval in the past, so
        // the first call after unlocking finds a quest due.
        WriteTime("last_time_quest_given", (uint64_t)(now - (QUEST_INTERVAL + 1)));
        return;
    }
    if (CountOpenQuests() >= MAX_OPEN_QUESTS)
    {
        // A full list restarts the count, so a freed place is not filled at once but waits from
        // the last time the list was seen full.
        WriteTime("last_time_quest_given", (uint64_t)now);
        return;
    }
    if (last <= 0)
    {
        // No quest was ever given: the count starts today with one.
        last = now - (QUEST_INTERVAL + 1);
    }
    // A step stored after now (the clock was set back, or the profile comes from a clock running ahead) would
    // hold the next quest back for that long: the day's count starts again now.
    if (last > now)
    {
        last = now;
    }
    // A player away for longer than a full list of days gets that list, not one step per day away.
    int64_t earliest = now - (int64_t)MAX_OPEN_QUESTS * QUEST_INTERVAL - 1;
    // The extra second makes the steps come out exactly. With an interval of 10, a limit of 3 and
    // now = 1000, last becomes 969; the loop runs at 969, 979 and 989, then stops at 999.
    if (last < earliest)
    {
        last = earliest;
    }
    // The clock says when a quest is due; which one is drawn from the game's generator as it stands, not
    // seeded again from the clock, which would make every later draw of a seeded play depend on the second
    // the world map was entered.
    while (last < now - QUEST_INTERVAL)
    {
        // Stopping here leaves last at the step not taken. It stays due for the next call, unless
        // the list is still full then and the count restarts.
        if (!AreQuestsUnlocked() || CountOpenQuests() > MAX_OPEN_QUESTS - 1)
        {
            break;
        }
        String id = PickRandomQuest();
        // With no candidate left nothing is added, yet last still advances below, so the loop
        // ends.
        AddMissionById(id.IsEmpty() ? nullptr : id.CStr());
        if (CV_HookSet(services.LogPlayEvent, "MissionServices.LogPlayEvent"))
        {
            String event = String::Format("Quest:Started:%s", id.CStr());
            services.LogPlayEvent(event.CStr());
        }
        Profile* profile = Active();
        if (profile != nullptr)
        {
            profile->SetValue("UI_HINTS", "daily_quests", "show", "1");
        }
        EmberlineHooks& hooks = GetEmberlineHooks();
        if (CV_HookSet(hooks.screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
        {
            hooks.screens.SendScreenMessage("Quests", "UpdateScreen", "");
        }
        last += QUEST_INTERVAL;
    }
    // The time has to be stored before SaveQuests, which writes the profiles out.
    WriteTime("last_time_quest_given", (uint64_t)last);
    SaveQuests();
}

// Not clamped: the value goes negative once a quest is overdue. At exactly 0 none is due yet,
// since the loop in UpdateDailyQuests needs more than a full interval to have passed.
int64_t MissionManager::GetSecondsUntilNextQuest() const
{
    return (int64_t)ReadTime("last_time_quest_given") + QUEST_INTERVAL - Now();
}

// The requirement reads as "kind,argument", and anything after a second comma is ignored:
// "monster,x,3" asks for at least one recorded kill of "x". No requirement means the quest is open
// to all, while an empty kind or a missing argument fails.
bool MissionManager::IsRequirementMet(const MissionDefinition* definition) const
{
    if (definition == nullptr || definition->requirement.IsEmpty())
    {
        return true;
    }
    const char* text = definition->requirement.CStr();
    const char* comma = strchr(text, ',');
    int kindLength = comma != nullptr ? (int)(comma - text) : (int)strlen(text);
    if (kindLength <= 0 || kindLength > 1022)
    {
        return false;
    }
    String kind(text, kindLength);
    String argument;
    bool hasArgument = false;
    if (comma != nullptr)
    {
        const char* start = comma + 1;
        const char* end = strchr(start, ',');
        int length = end != nullptr ? (int)(end - start) : (int)strlen(start);
        if (length > 1022)
        {
            return false;
        }
        argument.Assign(start, length);
        hasArgument = true;
    }
    const char* arg = hasArgument ? argument.CStr() : nullptr;
    if (kind == "monster")
    {
        Profile* profile = Active();
        const char* kills =
            profile != nullptr && arg != nullptr ? profile->GetValue("KILLCOUNT", arg, "kills") : nullptr;
        return kills != nullptr && atoi(kills) > 0;
    }
    if (kind == "meta")
    {
        return arg != nullptr && CV_HookSet(services.IsMetaPerkActive, "MissionServices.IsMetaPerkActive") &&
               services.IsMetaPerkActive(arg);
    }
    if (kind == "ability" || kind == "perk")
    {
        return arg != nullptr && services.IsUnlocked != nullptr && services.IsUnlocked(arg);
    }
    // An unknown kind fails, so a quest with a misspelled requirement is never offered.
    return false;
}

String MissionManager::PickRandomQuest() const
{
    Array<const MissionDefinition*> candidates;
    for (int i = 0; i < definitions.Count(); ++i)
    {
        const MissionDefinition* definition = definitions[i];
        if (definition->isAchievement || !IsRequirementMet(definition))
        {
            continue;
        }
        // Finished quests that are still listed count as taken too, so a quest cannot come back
        // before Update has removed it.
        bool taken = false;
        for (int m = 0; m < missions.Count() && !taken && !definition->id.IsEmpty(); ++m)
        {
            taken = missions[m]->id == definition->id;
        }
        if (!taken)
        {
            candidates.Add(definition);
        }
    }
    int n = candidates.Count();
    if (n == 0)
    {
        return String();
    }
    // With n candidates a pick uses n + 1 draws from rand, and none when there are no candidates.
    // Changing that number shifts every later draw of a seeded play.
    for (int i = 0; i < n; ++i)
    {
        int j = rand() % n;
        const MissionDefinition* swap = candidates[i];
        candidates[i] = candidates[j];
        candidates[j] = swap;
    }
    return candidates[rand() % n]->id;
}

Mission* MissionManager::ReplaceQuest(int n)
{
    Mission* old = GetQuestByIndex(n);
    if (old == nullptr)
    {
        return nullptr;
    }
    int64_t now = Now();
    // More than a full interval must have passed since the last replacement. The time is stored
    // only on success, so a failed try costs the player nothing.
    if (now <= (int64_t)ReadTime("last_time_quest_replaced") + QUEST_INTERVAL)
    {
        return nullptr;
    }
    // Drawn while the old quest is still listed, so the same quest cannot be picked as its own
    // replacement.
    String id = PickRandomQuest();
    if (id.IsEmpty())
    {
        return nullptr;
    }
    Mission* made = AddMissionById(id.CStr());
    if (made != nullptr)
    {
        int at = -1;
        for (int i = 0; i < missions.Count(); ++i)
        {
            at = missions[i] == old ? i : at;
        }
        // The new quest was appended, so it is taken off the end and put in the old one's place:
        // A, old, B, new becomes A, new, B. The other quests keep their index.
        missions.RemoveLast();
        missions[at] = made;
        delete old;
        WriteTime("last_time_quest_replaced", (uint64_t)now);
    }
    SaveQuests();
    return made;
}

// Completed missions get no more events, which freezes their progress. The difficulty is read on
// each call, so a mission above it starts to progress once the difficulty is raised.
bool MissionManager::Takes(const Mission* mission) const
{
    return !mission->completed && mission->requiredLevel <= MetaGame::Get().GetActiveDifficulty();
}

// Hooks may add or remove nothing, but a crystal payout re-enters through OnItemsAdded: walk by index.
#define CV_FOR_TAKING_MISSIONS(call)                                                                         \
    for (int i = 0; i < missions.Count(); ++i)                                                               \
    {                                                                                                        \
        Mission* mission = missions[i];                                                                      \
        if (Takes(mission))                                                                                  \
        {                                                                                                    \
            mission->call;                                                                                   \
        }                                                                                                    \
    }

void MissionManager::OnLevelStarted()
{
    CV_FOR_TAKING_MISSIONS(OnLevelStarted());
    // Runs after the hooks, so progress they add at the start belongs to the starting value. Every
    // quest is recorded here, including those that Takes turns away.
    for (int i = 0; i < missions.Count(); ++i)
    {
        if (!missions[i]->isAchievement)
        {
            missions[i]->progressAtLevelStart = missions[i]->progress;
        }
    }
}

void MissionManager::OnLevelFinished(int level, int chapter, int difficulty)
{
    CV_FOR_TAKING_MISSIONS(OnLevelFinished(level, chapter, difficulty));
}

void MissionManager::OnPlayerDied()
{
    CV_FOR_TAKING_MISSIONS(OnPlayerDied());
}

void MissionManager::OnEnemyKilled(SOActor* actor)
{
    CV_FOR_TAKING_MISSIONS(OnEnemyKilled(actor));
}

void MissionManager::OnMechUsed()
{
    CV_FOR_TAKING_MISSIONS(OnMechUsed());
}

void MissionManager::OnItemCollected(SOActor* pickup, int itemType)
{
    CV_FOR_TAKING_MISSIONS(OnItemCollected(pickup, itemType));
}

void MissionManager::OnItemsAdded(int itemType, int count)
{
    CV_FOR_TAKING_MISSIONS(OnItemsAdded(itemType, count));
}

void MissionManager::OnMultikill(int tier)
{
    CV_FOR_TAKING_MISSIONS(OnMultikill(tier));
}

void MissionManager::OnCharacterLevel(int level)
{
    CV_FOR_TAKING_MISSIONS(OnCharacterLevel(level));
}

void MissionManager::OnScore(float score)
{
    CV_FOR_TAKING_MISSIONS(OnScore(score));
}

void MissionManager::OnMetaPerkReceived(const char* perkId, bool purchased)
{
    CV_FOR_TAKING_MISSIONS(OnMetaPerkReceived(perkId, purchased));
}

void MissionManager::OnPerkChosen(const char* perkId)
{
    CV_FOR_TAKING_MISSIONS(OnPerkChosen(perkId));
}

#undef CV_FOR_TAKING_MISSIONS

void MissionManager::Update(float dt)
{
    // After a removal the whole update rests for half a second, including the missions' own
    // Update.
    removalTimer = removalTimer - dt > 0.0f ? removalTimer - dt : 0.0f;
    if (removalTimer > 0.0f || missions.Count() == 0)
    {
        return;
    }
    int found = -1;
    // At most one mission is removed per pass. The walk goes from the end and stops at the first
    // finished one, so missions at lower indices miss their Update in that pass.
    for (int i = missions.Count() - 1; i >= 0 && found < 0; --i)
    {
        Mission* mission = missions[i];
        // A completed quest stays until CompleteMission has marked its reward as given; an
        // achievement needs no such mark and is reported here.
        if (mission->completed && (mission->rewardGiven || mission->isAchievement))
        {
            if (mission->isAchievement)
            {
                ReportAchievement(mission->id.CStr());
                CV_Core_Log(0, "Achievement unlocked (%s)", LoggedName(*mission).CStr());
            }
            found = i;
        }
        else if (!mission->completed && mission->requiredLevel <= MetaGame::Get().GetActiveDifficulty())
        {
            mission->Update(dt);
        }
    }
    if (found >= 0)
    {
        delete missions[found];
        missions.RemoveAt(found);
        removalTimer = 0.5f;
        // Saved after the removal, so the finished quest is no longer in the profile and cannot
        // return on the next load.
        SaveQuests();
    }
}

void MissionManager::ReportAchievement(const char* id)
{
    if (id == nullptr)
    {
        return;
    }
    if (strcmp(id, "DIFFICULTY_NORMAL") == 0 && services.SendStatisticEvent != nullptr)
    {
        services.SendStatisticEvent("GameProgressEnd");
    }
    AchievementManager& achievements = AchievementManager::Get();
    // CompleteMission and Update can both report the same achievement; this check keeps it to one
    // unlock unless the feature asks for repeats.
    if (!achievements.IsAchievementUnlocked(id) ||
        GetFeatureManager().ProductFeatureExists("SEND_ACHIEVEMENTS_MULTIPLE_TIMES"))
    {
        achievements.UnlockAchievement(id);
    }
}

int MissionManager::GetMissionReward(const MissionDefinition* definition) const
{
    // The cast cuts fractions, so 2.9 points are rewarded as 2.
    return definition != nullptr ? MetaGame::Get().GetMissionRewardForDifficulty((int)definition->points) : 0;
}

void MissionManager::CompleteMission(Mission* mission)
{
    if (mission == nullptr || !mission->completed)
    {
        return;
    }
    if (mission->isAchievement)
    {
        ReportAchievement(mission->id.CStr());
        CV_Core_Log(0, "Achievement unlocked (%s)", LoggedName(*mission).CStr());
        return;
    }
    // The flag is saved with the quest, so one reloaded before its removal is not paid again.
    if (mission->rewardGiven)
    {
        return;
    }
    // Paid before the crystals arrive, so that a re-entrant completion through the crystal event pays
    // nothing.
    mission->rewardGiven = true;
    int amount = GetMissionReward(FindDefinition(mission->id.CStr()));
    if (CV_HookSet(services.ChangeCrystals, "MissionServices.ChangeCrystals"))
    {
        services.ChangeCrystals(amount, true);
    }
    // Logged before SaveQuests, which may rebuild the list for another profile and delete this
    // mission.
    CV_Core_Log(0, "Mission completed (%s)", LoggedName(*mission).CStr());
    SaveQuests();
}
