/*
 * Turns campaign progress into unlocked weapons, perks, abilities and meta perks, and answers
 * whether an id is unlocked or active. The queue file gives the ids and their order, while what
 * the player has is kept in the active profile, so without a profile queries report nothing and
 * grants do nothing. Progress runs from GrantProgressUnlocks, which works out a count, through
 * UnlockUpTo to Unlock, which passes meta entries on to GrantMetaPerk. Unlock announces only ids
 * it finds in the catalogue, so LoadCatalogue has to run before it. Rules_InstallUnlocks hands the
 * queries and UnlockUpTo to the other layers as hooks.
 */
#include "rules/progress/UnlockManager.h"

#include <cstdlib>
#include <cstring>

#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/types/ActorType.h"
#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "cv/KeyValue.h"
#include "framework/FrameworkHooks.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "cv/UnsetHook.h"

namespace
{
const char* const kQueueFile = "unlock-queue.xml";
const char* const kCollectiblesFile = "meta-game/collectibles/collectibles.xml";
// The index is the entry type: TypeFromText returns it and Unlock indexes with it, so the order
// must match the UNLOCK_ constants.
const char* const kTypeNames[] = {"weapon", "perk", "ability", "meta"};

Profile* ActiveProfile()
{
    return ProfileManager::Get().GetActiveProfile();
}

DMDatabase* Database(const char* file)
{
    return DataManager::GetFrameworkInstance()->GetDatabase(file);
}

// Missing or unknown text counts as an ability, so the result is a valid index into kTypeNames.
int32_t TypeFromText(const char* text)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        if (text != nullptr && strcmp(text, kTypeNames[i]) == 0)
        {
            return i;
        }
    }
    return UNLOCK_ABILITY;
}

// Removes every occurrence of the piece from the text.
void RemoveAll(String* text, const char* piece)
{
    // The piece must not be empty: strstr finds an empty piece in any text, and the loop would not
    // end.
    size_t length = strlen(piece);
    // The search starts again from the front after each cut, because the text's buffer has been
    // replaced and the joined halves may form the piece anew.
    for (const char* at = strstr(text->CStr(), piece); at != nullptr; at = strstr(text->CStr(), piece))
    {
        int offset = (int)(at - text->CStr());
        // Both halves are copied before the text is assigned, since the found position points into
        // the text's own buffer.
        String rest(at + length);
        String head(text->CStr(), offset);
        head.Append(rest.CStr());
        *text = head;
    }
}

// Each type keeps its display data elsewhere: weapons in their actor type's key values, perks in
// the script's metadata, abilities behind a service hook, and meta entries in the collectibles
// file.
void FillDisplayData(UnlockEntry* entry, const UnlockServices& services)
{
    const char* id = entry->id.CStr();
    if (entry->type == UNLOCK_WEAPON)
    {
        String path;
        path.AssignFormat("actors/weapons/%s.xml", id);
        ActorType* type = ActorTypeRegistry::Global().GetActorType(path.CStr(), true);
        // A weapon whose actor type isn't found still gets an entry, with the placeholder texts
        // and no icon.
        KeyValueStore* values = type != nullptr ? type->properties.customKeyValues : nullptr;
        entry->title.Assign(values != nullptr ? values->GetString("title", "value not set")
                                              : "value not set");
        entry->description.Assign(values != nullptr ? values->GetString("description", "value not set")
                                                    : "value not set");
        KeyValueBitmap* image = values != nullptr ? values->GetKeyValueBitmap("hud_image") : nullptr;
        entry->icon = image != nullptr ? image->value : nullptr;
    }
    else if (entry->type == UNLOCK_PERK)
    {
        const ScriptedPerkDefinition* perk =
            Perk_AsScripted(PerkManager::Get().FindPerk(id, PERK_CATEGORY_PERKS));
        if (perk != nullptr)
        {
            for (const StringMapEntry& value : perk->ReadMetaData())
            {
                // The emptiness checks let the first non-empty name and description win when the
                // metadata repeats a key.
                if (value.key.Equals("name") && entry->title.IsEmpty())
                {
                    entry->title = value.value;
                }
                else if (value.key.Equals("desc") && entry->description.IsEmpty())
                {
                    entry->description = value.value;
                }
            }
            entry->icon = perk->icon;
        }
    }
    else if (entry->type == UNLOCK_ABILITY)
    {
        // Without the hook the entry keeps the texts and icon it was constructed with.
        if (CV_HookSet(services.GetAbilityInfo, "UnlockServices.GetAbilityInfo"))
        {
            services.GetAbilityInfo(id, &entry->title, &entry->description, &entry->icon);
        }
    }
    else
    {
        DMDatabase* collectibles = Database(kCollectiblesFile);
        const char* title = collectibles->GetValue("DESCRIPTIONS", id, "title");
        const char* description = collectibles->GetValue("DESCRIPTIONS", id, "desc");
        const char* bitmap = collectibles->GetValue("DESCRIPTIONS", id, "bitmap");
        entry->title.Assign(title != nullptr ? title : "");
        entry->description.Assign(description != nullptr ? description : "");
        // An absent or empty bitmap path means no icon, and nothing is loaded.
        entry->icon = bitmap != nullptr && bitmap[0] != 0 ? CV_Graphics_LoadBitmap(bitmap, 4) : nullptr;
    }
}
} // namespace

UnlockManager& UnlockManager::Get()
{
    static UnlockManager manager;
    return manager;
}

// Rebuilds the catalogue from the queue file, defaults first. With two defaults, the first node of
// UNLOCKS is therefore entry 2. Ability texts are fetched here and stored, so the services must be
// set before this call.
void UnlockManager::LoadCatalogue()
{
    // Emptying the list first keeps a second load from doubling the entries. It also ends the life
    // of pointers handed out by FindEntry and GetEntry.
    entries.Free();
    DMDatabase* queue = Database(kQueueFile);
    const char* const arrays[] = {"DEFAULT", "UNLOCKS"};
    for (const char* name : arrays)
    {
        DMArray* array = queue->GetArray(name);
        for (int i = 0; array != nullptr && i < array->GetNumberOfNodes(); ++i)
        {
            const char* id = array->GetNodeValueByIndex(i, "id");
            const char* type = array->GetNodeValueByIndex(i, "type");
            const char* cost = array->GetNodeValueByIndex(i, "cost");
            UnlockEntry entry;
            entry.id.Assign(id != nullptr ? id : "");
            entry.type = TypeFromText(type);
            // A missing cost counts as 1, but text that isn't a number gives 0.
            entry.cost = cost != nullptr ? atoi(cost) : 1;
            FillDisplayData(&entry, services);
            entries.Add(entry);
        }
    }
}

// Returns the first entry with the id, or null. The pointer leads into the catalogue, so don't
// keep it across a reload.
const UnlockEntry* UnlockManager::FindEntry(const char* id) const
{
    for (const UnlockEntry& entry : entries)
    {
        if (id != nullptr && entry.id.Equals(id))
        {
            return &entry;
        }
    }
    return nullptr;
}

const UnlockEntry* UnlockManager::GetEntry(int index) const
{
    return index >= 0 && index < entries.Count() ? &entries[index] : nullptr;
}

// Takes a bare id or a file path, because the profile stores bare ids: "actors/weapons/x.xml" is
// looked up as "x".
bool UnlockManager::IsUnlocked(const char* path) const
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr || path == nullptr)
    {
        return false;
    }
    String id(path);
    RemoveAll(&id, "actors/weapons/");
    RemoveAll(&id, "actors/pick-ups/");
    RemoveAll(&id, ".xml");
    return profile->IsAcknowledged("UNLOCKS", id.CStr());
}

bool UnlockManager::IsEpicPerkSeen(const char* id) const
{
    Profile* profile = ActiveProfile();
    const char* seen = profile != nullptr && id != nullptr ? profile->GetValue("EPIC", id, "seen") : nullptr;
    return seen != nullptr && strcmp(seen, "1") == 0;
}

// The count covers only the UNLOCKS list; the defaults are granted even when it is 0. Repeating a
// call is harmless for ids already unlocked, as Unlock turns them away.
void UnlockManager::UnlockUpTo(int count)
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr)
    {
        return;
    }
    DMDatabase* queue = Database(kQueueFile);
    if (DMArray* defaults = queue->GetArray("DEFAULT"))
    {
        for (int i = 0; i < defaults->GetNumberOfNodes(); ++i)
        {
            const char* id = defaults->GetNodeValueByIndex(i, "id");
            if (id != nullptr && !profile->IsAcknowledged("UNLOCKS", id))
            {
                // Defaults are marked directly rather than through Unlock, so they cause no screen
                // message and no LATEST_UNLOCKS record.
                profile->SetAcknowledged("UNLOCKS", id, true);
            }
        }
    }
    DMArray* unlocks = queue->GetArray("UNLOCKS");
    for (int i = 0; unlocks != nullptr && i < count && i < unlocks->GetNumberOfNodes(); ++i)
    {
        const char* id = unlocks->GetNodeValueByIndex(i, "id");
        if (id == nullptr)
        {
            // A node without an id still uses up one place of the count.
            continue;
        }
        // The node's text may go when the profile writes; the queue's database stays.
        String copy(id);
        Unlock(copy.CStr(), false);
        const char* type = unlocks->GetNodeValueByIndex(i, "type");
        if (type != nullptr && strcmp(type, "meta") == 0 &&
            CV_HookSet(services.OnMetaPerkReceived, "UnlockServices.OnMetaPerkReceived"))
        {
            // This doesn't depend on Unlock's result, so the hook also hears of meta entries in
            // range that were unlocked earlier.
            services.OnMetaPerkReceived(copy.CStr(), false);
        }
    }
}

// Returns true only when the id was newly unlocked. A silent unlock, or an id the catalogue lacks,
// writes just the UNLOCKS mark: no meta perk, record or message follows.
bool UnlockManager::Unlock(const char* id, bool silent)
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr || id == nullptr || profile->IsAcknowledged("UNLOCKS", id))
    {
        return false;
    }
    profile->SetAcknowledged("UNLOCKS", id, true);
    const UnlockEntry* entry = FindEntry(id);
    if (!silent && entry != nullptr)
    {
        if (entry->type == UNLOCK_META)
        {
            GrantMetaPerk(id, true);
        }
        else
        {
            const char* type = kTypeNames[entry->type];
            String node;
            // The type prefix makes the record's name, as in "weapon_x" for the weapon x.
            node.AssignFormat("%s_%s", type, id);
            profile->SetValue("LATEST_UNLOCKS", node.CStr(), "type", type);
            profile->SetValue("LATEST_UNLOCKS", node.CStr(), "name", id);
            profile->SetValue("LATEST_UNLOCKS", node.CStr(), "dropped", "0");
        }
        EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
        if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
        {
            screens.SendScreenMessage("LevelEnded", "UNLOCKED", id);
        }
    }
    return true;
}

// Switching a perk off clears only its mark. A stored level above 0 stays, and IsMetaPerkActive
// goes on answering true for it.
void UnlockManager::GrantMetaPerk(const char* id, bool on)
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr || id == nullptr)
    {
        return;
    }
    // Must be read before the mark is set below; afterwards the perk would look already owned and
    // the first-time hints would not be shown.
    bool before = GetMetaPerkLevel(id) > 0 || profile->IsAcknowledged("META_PERKS", id);
    profile->SetAcknowledged("META_PERKS", id, on);
    if (!on)
    {
        return;
    }
    if (!before && strcmp(id, "quests") == 0)
    {
        profile->SetValue("UI_HINTS", "daily_quests", "show", "1");
    }
    if (!before && strcmp(id, "survival") == 0)
    {
        profile->SetValue("UI_HINTS", "survival", "show", "1");
    }
    // The perk's id also names its array of pieces in the collectibles file. A perk without such
    // an array has no pieces to mark.
    DMArray* pieces = Database(kCollectiblesFile)->GetArray(id);
    for (int i = 0; pieces != nullptr && i < pieces->GetNumberOfNodes(); ++i)
    {
        const char* piece = pieces->GetNodeValueByIndex(i, "id");
        if (piece != nullptr && piece[0] != 0 && strcmp(piece, "bg") != 0)
        {
            profile->SetValue("COLLECTIBLES", id, piece, "2");
        }
    }
}

bool UnlockManager::IsMetaPerkActive(const char* id) const
{
    Profile* profile = ActiveProfile();
    return profile != nullptr && id != nullptr &&
           (GetMetaPerkLevel(id) > 0 || profile->IsAcknowledged("META_PERKS", id));
}

int32_t UnlockManager::GetMetaPerkLevel(const char* id) const
{
    Profile* profile = ActiveProfile();
    const char* level =
        profile != nullptr && id != nullptr ? profile->GetValue("META_PERKS", id, "level") : nullptr;
    return level != nullptr ? atoi(level) : 0;
}

int32_t UnlockManager::RaiseMetaPerkLevel(const char* id)
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr || id == nullptr)
    {
        return 0;
    }
    int32_t level = GetMetaPerkLevel(id) + 1;
    // Granting comes before the new level is written, because GrantMetaPerk takes a level above 0
    // as already owned and would then skip the first-time hint.
    GrantMetaPerk(id, true);
    profile->SetValueFormat("META_PERKS", id, "level", "%d", level);
    return level;
}

void UnlockManager::GrantProgressUnlocks()
{
    Profile* profile = ActiveProfile();
    if (profile == nullptr)
    {
        return;
    }
    const char* highest = profile->GetValue("INFO", "highest_difficulty", "value");
    int h = highest != nullptr ? atoi(highest) : 0;
    int p = 0;
    bool found = false;
    // The search runs from the highest chapter and level downwards, so the first completed level
    // found is the furthest one, even if earlier ones are missing.
    for (int chapter = 3; chapter >= 0 && !found; --chapter)
    {
        for (int level = 9; level >= 0 && !found; --level)
        {
            String key;
            key.AssignFormat("LEVEL_%d_%d", chapter, level);
            const char* completed = profile->GetValue("LEVEL_COMPLETED", key.CStr(), "completed");
            if (completed != nullptr && strcmp(completed, "1") == 0)
            {
                found = true;
                // Chapter 0 takes its level as the position, and chapter 1 starts at 3: LEVEL_0_2
                // gives 2, LEVEL_1_0 gives 3 and LEVEL_2_4 gives 17.
                p = chapter == 0 ? level : chapter * 10 + level - 7;
            }
        }
    }
    // The first plane earns one entry per level won; with none won yet only the defaults (the first level's
    // position is 0 too, and its win is what earns the first entry).
    int count = h < 1 ? (found ? p + 1 : 0) : p + 31 * h;
    UnlockUpTo(count);
    ProfileManager::Get().SaveAllProfiles();
}

// Fills only hooks that are still null, so whatever was installed earlier stays in charge.
void Rules_InstallUnlocks()
{
    PlayerServices players = Actors_GetPlayerServices();
    if (players.isUnlocked == nullptr)
    {
        players.isUnlocked = [](const char* id, void*) { return UnlockManager::Get().IsUnlocked(id); };
    }
    if (players.isMetaPerkActive == nullptr)
    {
        players.isMetaPerkActive = [](const char* id, void*)
        { return UnlockManager::Get().IsMetaPerkActive(id); };
    }
    // The players and hooks structs are local copies and take effect only when set back, whereas
    // the campaign services below are changed in place through a reference.
    Actors_SetPlayerServices(&players);
    ActorRulesHooks hooks = Actors_GetRulesHooks();
    if (hooks.getMetaPerkLevel == nullptr)
    {
        hooks.getMetaPerkLevel = [](const char* id, void*)
        { return UnlockManager::Get().GetMetaPerkLevel(id); };
    }
    Actors_SetRulesHooks(&hooks);
    CampaignServices& campaign = MetaGame::Get().Services();
    if (campaign.IsMetaPerkActive == nullptr)
    {
        campaign.IsMetaPerkActive = [](const char* id) { return UnlockManager::Get().IsMetaPerkActive(id); };
    }
    if (campaign.UnlockUpTo == nullptr)
    {
        campaign.UnlockUpTo = [](int count) { UnlockManager::Get().UnlockUpTo(count); };
    }
}
