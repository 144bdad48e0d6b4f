/*
 * Turns game events into progress for single missions, which are quests or achievements. A mission
 * reads its goals from the definition's data node when it is built; a saved quest then gets its
 * counter back through LoadProgress, and event hooks later raise progress or set completed
 * directly. Achievements are not loaded that way, so some constructors take their starting state
 * from profile totals instead. The counter and reward flag sit in the Mission base and are stored
 * in the active profile. Helpers at the top supply fallbacks for absent data and check translated
 * texts before they serve as formats.
 */
#include "rules/missions/Mission.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/DataManager.h"
#include "cv/LocalizationManager.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/MissionManager.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

namespace
{
// MissionManager.cpp holds a constant with the same text and uses it to clear, count and read the
// array filled here, so both must change together.
const char* const kQuestArray = "CURRENT_QUESTS";

const char* NodeValue(const DMNode* node, const char* key)
{
    return node != nullptr ? node->GetValue(key) : nullptr;
}

// The fallback covers an absent node or key only; text that is not a number goes through atoi and
// gives 0.
int NodeInt(const DMNode* node, const char* key, int fallback)
{
    const char* text = NodeValue(node, key);
    return text != nullptr ? atoi(text) : fallback;
}

bool NodeBool(const DMNode* node, const char* key)
{
    const char* text = NodeValue(node, key);
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}

String NodeText(const DMNode* node, const char* key)
{
    const char* text = NodeValue(node, key);
    return String(text != nullptr ? text : "");
}

Profile* Active()
{
    return ProfileManager::Get().GetActiveProfile();
}

// A key without a translation is returned as it came in, so that pointer lives only as long as the
// caller's text.
const char* Translate(const char* key)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* text = localization != nullptr ? localization->Translate(key) : nullptr;
    return text != nullptr ? text : key;
}

// Translated texts come from data files: they are used as formats only when every conversion is a plain
// integer one and there are no more of them than values given.
bool TakesIntegers(const char* format, int available)
{
    int used = 0;
    for (const char* c = format; *c != 0; ++c)
    {
        if (*c != '%')
        {
            continue;
        }
        ++c;
        if (*c == '%')
        {
            continue;
        }
        // Flags and width are skipped, so "%03d" counts as one value, while "%.2d", "%ld" and
        // "%*d" stop at a character that is refused below. The test for the terminator has to
        // stay: strchr also finds the closing zero of its list, and a text ending in "%" would be
        // read past its end.
        while (*c != 0 && strchr("-+ #0123456789", *c) != nullptr)
        {
            ++c;
        }
        if (*c != 'd' && *c != 'i')
        {
            return false;
        }
        if (++used > available)
        {
            return false;
        }
    }
    return true;
}

// Both values are always passed, and count says how many the text may use; printf-style formatting
// ignores a surplus one. A text that fails the check is shown raw, with its percent signs.
String FormatIntegers(const char* format, int count, int a, int b)
{
    if (format == nullptr || format[0] == 0)
    {
        return String();
    }
    if (!TakesIntegers(format, count))
    {
        return String(format);
    }
    return String::Format(format, a, b);
}

const KeyValueStore* TypeValues(const SOActor* actor)
{
    const ActorType* type = actor->GetActorType();
    return type != nullptr ? type->properties.customKeyValues : nullptr;
}
} // namespace

// The result is the position in the list plus one, so "HEALTH" is 1, "CRYSTAL" is 8, and an
// unknown or null name is 0. Reordering the names would break the comparison with 8 in
// CollectItemsMission.
int Mission_ItemTypeFromName(const char* name)
{
    static const char* const kNames[] = {"HEALTH",  "MECH_PART", "WEAPON",  "POWERUP", "PERK",
                                         "ABILITY", "OBJECTIVE", "CRYSTAL", "ENERGY"};
    for (int i = 0; name != nullptr && i < (int)(sizeof(kNames) / sizeof(kNames[0])); ++i)
    {
        if (strcmp(name, kNames[i]) == 0)
        {
            return i + 1;
        }
    }
    return 0;
}

// With keepDescription false the key stays unset and GetDescription returns an empty text;
// MissionManager::LoggedName then falls back to the definition.
Mission::Mission(const MissionDefinition& definition, bool keepDescription)
    : id(definition.id), progressKey(definition.progressDescriptor), requiredLevel(definition.requiredLevel),
      isAchievement(definition.isAchievement)
{
    if (keepDescription)
    {
        descriptionKey = definition.description;
    }
}

String Mission::GetDescription() const
{
    return FormatDescription(descriptionKey.CStr());
}

String Mission::FormatDescription(const char* key) const
{
    if (key == nullptr || key[0] == '\0')
    {
        return String();
    }
    return FormatIntegers(Translate(key), 1, target, 0);
}

// The index names the node, and LoadCounter later reads by position among the saved nodes. The two
// can differ: a quest at index 3 behind three achievements is saved as node "3" but loaded from
// position 0.
void Mission::SaveCounter(int index) const
{
    Profile* profile = Active();
    if (profile == nullptr)
    {
        return;
    }
    char node[16];
    snprintf(node, sizeof(node), "%d", index);
    // The flag is written only when set, and a missing one loads as false. This relies on
    // SaveQuests removing the old array first, or an earlier "1" could survive.
    if (rewardGiven)
    {
        profile->SetValue(kQuestArray, node, "reward_given", "1");
    }
    profile->SetValue(kQuestArray, node, "mission_id", id.CStr());
    profile->SetValueFormat(kQuestArray, node, "val_progress", "%d", progress);
}

void Mission::LoadCounter(int position)
{
    Profile* profile = Active();
    const char* value = profile != nullptr
                            ? profile->GetArrayNodeValueByIndex(kQuestArray, position, "val_progress")
                            : nullptr;
    progress = value != nullptr ? atoi(value) : 0;
    const char* reward = profile != nullptr
                             ? profile->GetArrayNodeValueByIndex(kQuestArray, position, "reward_given")
                             : nullptr;
    rewardGiven = reward != nullptr && atoi(reward) != 0;
}

// Progress is the first value and the target the second: "%d/%d" with progress 3 and target 10
// gives "3/10".
String Mission::FormatProgress(int shownTarget) const
{
    if (progressKey.IsEmpty())
    {
        return String();
    }
    return FormatIntegers(Translate(progressKey.CStr()), 2, progress, shownTarget);
}

// FINISH_LEVEL

FinishLevelMission::FinishLevelMission(const MissionDefinition& definition) : Mission(definition)
{
    // A missing requirement becomes -1, which OnLevelFinished takes as "any". Zero is a real
    // requirement, so level 0 can be asked for.
    requiredLevelNum = NodeInt(definition.node, "required_level_num", -1);
    requiredChapterNum = NodeInt(definition.node, "required_chapter_num", -1);
    requiredDifficulty = NodeInt(definition.node, "required_difficulty", -1);
    withPerk = NodeText(definition.node, "with_perk");
    target = NodeInt(definition.node, "level_count", 0);
}

void FinishLevelMission::LoadProgress(int position)
{
    LoadCounter(position);
    CheckCompleted();
}

void FinishLevelMission::OnLevelFinished(int level, int chapter, int difficulty)
{
    if ((requiredLevelNum >= 0 && requiredLevelNum != level) ||
        (requiredChapterNum >= 0 && requiredChapterNum != chapter) ||
        (requiredDifficulty >= 0 && requiredDifficulty != difficulty))
    {
        return;
    }
    if (withPerk.IsEmpty())
    {
        progress++;
    }
    else
    {
        GameDirector& director = GameDirector::Get();
        // One player holding the perk is enough, and the level counts once however many players
        // hold it.
        bool held = false;
        for (int i = 0; i < director.GetNumberOfPlayers() && !held; ++i)
        {
            Player* player = director.GetPlayer(i);
            for (int p = 0; player != nullptr && p < player->GetPerks().Count() && !held; ++p)
            {
                held = player->GetPerks()[p] == withPerk;
            }
        }
        if (held)
        {
            progress++;
        }
    }
    CheckCompleted();
}

// KILL_ENEMIES

KillEnemiesMission::KillEnemiesMission(const MissionDefinition& definition) : Mission(definition)
{
    monsterType = NodeText(definition.node, "monster_type");
    target = NodeInt(definition.node, "kill_count", 0);
    requireDash = NodeBool(definition.node, "require_dash");
    requireExplosion = NodeBool(definition.node, "require_explosion");
    ability = NodeText(definition.node, "ability");
    Profile* profile = Active();
    // An achievement starts from the kills already recorded in the profile for this monster type.
    // Quests skip this and count from their own saved progress.
    if (isAchievement && profile != nullptr)
    {
        const char* kills = profile->GetValue("KILLCOUNT", monsterType.CStr(), "kills");
        progress = kills != nullptr ? atoi(kills) : 0;
        CheckCompleted();
    }
}

void KillEnemiesMission::LoadProgress(int position)
{
    LoadCounter(position);
    CheckCompleted();
}

void KillEnemiesMission::OnEnemyKilled(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    const KeyValueStore* values = TypeValues(actor);
    const char* monster = values != nullptr ? values->GetString("monster_type", nullptr) : nullptr;
    // An actor whose type has no monster_type never counts, even when the mission accepts every
    // monster.
    bool counts = monster != nullptr && (monsterType.IsEmpty() || monsterType == monster);
    if (counts)
    {
        int damageType = actor->keyValues.GetInteger("last_damage_type", 0);
        const char* dealer = actor->keyValues.GetString("last_damage_dealer_id", nullptr);
        if ((requireDash && damageType != 8) || (requireExplosion && damageType != 2))
        {
            counts = false;
        }
        if (!ability.IsEmpty() && (dealer == nullptr || !(ability == dealer)))
        {
            counts = false;
        }
    }
    if (counts)
    {
        progress++;
    }
    CheckCompleted();
}

// USE_MECH

UseMechMission::UseMechMission(const MissionDefinition& definition) : Mission(definition)
{
    target = NodeInt(definition.node, "activation_target", 0);
}

void UseMechMission::LoadProgress(int position)
{
    LoadCounter(position);
    CheckCompleted();
}

void UseMechMission::OnMechUsed()
{
    progress++;
    CheckCompleted();
}

// COLLECT_ITEMS

CollectItemsMission::CollectItemsMission(const MissionDefinition& definition) : Mission(definition)
{
    itemType = Mission_ItemTypeFromName(NodeValue(definition.node, "item_type"));
    target = NodeInt(definition.node, "item_count", 0);
    if (isAchievement)
    {
        Profile* profile = Active();
        // Only crystals (type 8) have a profile total to start from here; achievements for other
        // items begin without one.
        if (itemType == 8 && profile != nullptr)
        {
            const char* total = profile->GetValue("INFO", "total_collected_crystals", "value");
            progress = total != nullptr ? atoi(total) : 0;
        }
        CheckCompleted();
    }
}

void CollectItemsMission::LoadProgress(int position)
{
    LoadCounter(position);
    CheckCompleted();
}

void CollectItemsMission::OnItemCollected(SOActor* pickup, int type)
{
    if (pickup == nullptr)
    {
        return;
    }
    if (type == itemType)
    {
        progress++;
    }
    CheckCompleted();
}

void CollectItemsMission::OnItemsAdded(int type, int count)
{
    // Zero and negative amounts are dropped, so a loss of items cannot lower progress.
    if (count <= 0)
    {
        return;
    }
    if (type == itemType)
    {
        progress += count;
    }
    CheckCompleted();
}

// REACH

ReachMission::ReachMission(const MissionDefinition& definition) : Mission(definition)
{
    targetSurvivalScore = NodeInt(definition.node, "target_survival_score", 0);
    targetCharacterLevel = NodeInt(definition.node, "target_character_level", 0);
    targetMultikillCount = NodeInt(definition.node, "target_multikill_count", 0);
    // The first positive goal in this order becomes the target shown to the player. The event
    // hooks test their own goal instead, so any one of several goals can complete the mission.
    target = targetSurvivalScore > 0    ? targetSurvivalScore
             : targetCharacterLevel > 0 ? targetCharacterLevel
             : targetMultikillCount > 0 ? targetMultikillCount
                                        : 0;
}

void ReachMission::LoadProgress(int position)
{
    LoadCounter(position);
    for (int goal : {targetSurvivalScore, targetCharacterLevel, targetMultikillCount})
    {
        if (goal >= 1 && progress >= goal)
        {
            completed = true;
        }
    }
}

void ReachMission::OnMultikill(int tier)
{
    if (targetMultikillCount < 1)
    {
        return;
    }
    // Only tier 1 adds to the count; a call with another tier leaves progress alone but still runs
    // the test below.
    if (tier == 1)
    {
        progress++;
    }
    if (progress >= targetMultikillCount)
    {
        completed = true;
    }
}

void ReachMission::OnCharacterLevel(int level)
{
    if (targetCharacterLevel < 1)
    {
        return;
    }
    // Progress keeps the highest level seen, capped at the goal: with a goal of 10, level 12
    // stores 10, and a later level 5 changes nothing.
    if (progress < level)
    {
        progress = level < targetCharacterLevel ? level : targetCharacterLevel;
    }
    if (progress >= targetCharacterLevel)
    {
        completed = true;
    }
}

void ReachMission::OnScore(float score)
{
    if (targetSurvivalScore < 1)
    {
        return;
    }
    if ((float)progress < score)
    {
        // The cap is applied before the cast, so a huge score never has to fit an int. The cast
        // cuts fractions: 99.9 towards 100 stores 99 and does not complete.
        float capped = score < (float)targetSurvivalScore ? score : (float)targetSurvivalScore;
        progress = (int)capped;
    }
    if (progress >= targetSurvivalScore)
    {
        completed = true;
    }
}

String ReachMission::GetProgressText() const
{
    if (progressKey.IsEmpty())
    {
        return String();
    }
    // Without a positive goal the text is returned unformatted, since there is no target to put in
    // it.
    if (target <= 0)
    {
        return String(Translate(progressKey.CStr()));
    }
    return FormatProgress(target);
}

// RECEIVE_META_PERK

ReceiveMetaPerkMission::ReceiveMetaPerkMission(const MissionDefinition& definition)
    : Mission(definition, false)
{
    requiredId = NodeText(definition.node, "required_id");
    mustBePurchased = NodeBool(definition.node, "must_be_purchased");
    Profile* profile = Active();
    // Only an achievement naming a perk that need not be bought can be complete from the start.
    // One that demands a purchase waits for the event, which carries the purchased flag.
    if (isAchievement && !requiredId.IsEmpty() && !mustBePurchased && profile != nullptr)
    {
        completed = profile->IsAcknowledged("META_PERKS", requiredId.CStr());
    }
}

void ReceiveMetaPerkMission::OnMetaPerkReceived(const char* perkId, bool purchased)
{
    if (mustBePurchased && !purchased)
    {
        return;
    }
    if (!requiredId.IsEmpty() && (perkId == nullptr || !(requiredId == perkId)))
    {
        return;
    }
    completed = true;
}

// CHOOSE_PERK

ChoosePerkMission::ChoosePerkMission(const MissionDefinition& definition) : Mission(definition, false)
{
    mustBeEpic = NodeBool(definition.node, "must_be_epic");
}

void ChoosePerkMission::OnPerkChosen(const char* perkId)
{
    if (!mustBeEpic)
    {
        completed = true;
        return;
    }
    // The cast gives null for a perk that is not a ScriptedPerkDefinition, so such a perk, like an
    // unknown id, does not count as epic.
    const ScriptedPerkDefinition* perk =
        perkId != nullptr
            ? dynamic_cast<const ScriptedPerkDefinition*>(PerkManager::Get().FindPerk(perkId, 0))
            : nullptr;
    if (perk != nullptr && perk->epic)
    {
        completed = true;
    }
}
