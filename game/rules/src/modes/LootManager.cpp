/*
 * Keeps a weighted table of loot types and picks from it what to drop for the current players.
 * Reset fills the table from the data file and has to run before ChooseDrop, which otherwise has
 * no entries to draw from. ChooseDrop first tries a recently unlocked item, then the whole table,
 * filtered by level tier and by the weapons the players hold. SpawnPickup puts a type into the
 * stage, while perk pick-ups take their own path and don't use the table.
 */
#include "rules/modes/LootManager.h"

#include <cstdlib>
#include <cstring>

#include "LatestUnlocks.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorPositions.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "cv/UnsetHook.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/modes/PerkOffers.h"
#include "world/Stage.h"

namespace
{
const float kTwoPi = 6.283185307179586f;

bool IsUnlocked(const char* id)
{
    const PlayerServices& services = Actors_GetPlayerServices();
    // With no unlock service set, everything counts as unlocked, so the table is not filtered.
    return !CV_HookSet(services.isUnlocked, "PlayerServices.isUnlocked") ||
           services.isUnlocked(id, services.user);
}

bool IsWeapon(const ActorType* type)
{
    return type != nullptr && type->tags.Test(TagRegistry::Global().FindOrRegister("WEAPON"));
}

// The actor type a player carries now: the actor layer's weapon, else the director's record of it.
ActorType* WeaponOf(Player* player)
{
    if (actors::Player* logic = Rules_GetPlayerLogic(player))
    {
        return logic->GetWeaponType();
    }
    if (player->currentWeapon.IsEmpty())
    {
        return nullptr;
    }
    return ActorTypeRegistry::Global().Find(player->currentWeapon.CStr());
}

int32_t Weight(const LootEntry& entry)
{
    // A negative weight from the file would turn the draw's modulus non-positive.
    return entry.weight > 0 ? entry.weight : 0;
}
} // namespace

LootManager& LootManager::Get()
{
    static LootManager manager;
    return manager;
}

LootManager::LootManager()
{
    entries.shrinkOnRemove = true;
}

// Also forgets the ability map, so the next Reset scans the pick-up files again; Reset alone keeps
// the map.
void LootManager::Clear()
{
    highestTier = 0;
    entries.Free();
    abilityMapBuilt = false;
    abilityPickups.Free();
}

// Unlocks are checked while the entries are added, so an item unlocked later joins the table only
// at the next Reset. A missing database or list simply adds nothing.
void LootManager::Reset()
{
    entries.Empty();
    highestTier = 0;
    DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase("loot-manager.xml");
    const char* const lists[] = {"WEAPON_LIST", "BOOSTER_LIST"};
    for (const char* list : lists)
    {
        DMArray* array = database != nullptr ? database->GetArray(list) : nullptr;
        for (int i = 0; array != nullptr && i < array->GetNumberOfNodes(); ++i)
        {
            AddEntry(array->GetNodeByIndex(i));
        }
    }
    if (!abilityMapBuilt)
    {
        ScanAbilityPickups();
        abilityMapBuilt = true;
    }
}

void LootManager::AddEntry(const DMNode* node)
{
    if (node == nullptr)
    {
        return;
    }
    const char* probability = node->GetValue("probability");
    const char* tierText = node->GetValue("tier");
    const char* typeName = node->GetValue("actor_type");
    LootEntry entry;
    entry.weight = probability != nullptr ? atoi(probability) : 1;
    // The defaults keep incomplete nodes usable: weight 1, and tier -1, which passes both the
    // level cap and the outdated-weapon test in ChooseDrop.
    entry.tier = tierText != nullptr ? atoi(tierText) : -1;
    entry.type = typeName != nullptr ? ActorTypeRegistry::Global().GetActorType(typeName, true) : nullptr;
    if (entry.type == nullptr)
    {
        return;
    }
    const char* collectibleType = nullptr;
    const char* valueString = nullptr;
    for (AIBehavior* behavior : entry.type->properties.behaviors)
    {
        if (behavior != nullptr && behavior->name.Equals("Collectible"))
        {
            collectibleType = behavior->parameters.GetString("collectible_type", nullptr);
            valueString = behavior->parameters.GetString("value_string", nullptr);
        }
    }
    // Weapons are looked up by their actor type's name, abilities by their value string. Other
    // collectibles, and abilities without a value string, go in without an unlock check.
    if (collectibleType != nullptr && strcmp(collectibleType, "WEAPON") == 0 &&
        !IsUnlocked(entry.type->GetName()))
    {
        return;
    }
    if (collectibleType != nullptr && strcmp(collectibleType, "ABILITY") == 0 && valueString != nullptr &&
        valueString[0] != 0 && !IsUnlocked(valueString))
    {
        return;
    }
    // A type whose file is missing would never make a pick-up.
    if (entry.type->GetLoadState() != ACTOR_TYPE_DONE || entry.type->name.IsEmpty() ||
        !CV_File_FileExists(entry.type->GetName()))
    {
        return;
    }
    // Raised only for accepted entries, so a locked item's tier does not count towards the cap in
    // ChooseDrop.
    highestTier = entry.tier > highestTier ? entry.tier : highestTier;
    entries.Add(entry);
}

// Maps each ability's value string to the file of its pick-up, which PickLatestUnlock needs
// because an unlock record holds only the ability's name. If two files share a value, the later
// one replaces the earlier.
void LootManager::ScanAbilityPickups()
{
    cv_string_list_t* files = CV_File_FindFiles("actors/pick-ups", "*.xml", false);
    DataManager* data = DataManager::GetFrameworkInstance();
    for (int i = 0; files != nullptr && i < files->count; ++i)
    {
        const char* path = files->items[i];
        DMDatabase* database = path != nullptr ? data->GetDatabase(path) : nullptr;
        if (database == nullptr)
        {
            continue;
        }
        const char* kind = database->GetValue("AI_BEHAVIORS", "Collectible", "key_STRING_collectible_type");
        const char* value = database->GetValue("AI_BEHAVIORS", "Collectible", "key_STRING_value_string");
        if (kind != nullptr && value != nullptr && strcmp(kind, "ABILITY") == 0)
        {
            abilityPickups.GetValue(value).Assign(path);
        }
    }
    if (files != nullptr)
    {
        // Freed only after the loop, since each path points into this list.
        CV_Core_FreeStringList(files);
    }
}

// A type outside the table, or null for an unarmed player, gives a default entry; no stored entry
// has a null type.
LootEntry LootManager::FindEntry(const ActorType* type) const
{
    for (const LootEntry& entry : entries)
    {
        if (entry.type == type)
        {
            return entry;
        }
    }
    return LootEntry();
}

// Draws evenly among the allowed unlocks; perks are always left out. A draw has a lasting effect:
// it uses up one of the unlock's drops in the profile, even when no type is found for it or
// ChooseDrop then settles on something else.
ActorType* LootManager::PickLatestUnlock(bool weaponAllowed, bool abilitiesAllowed)
{
    Array<modes::LatestUnlock> candidates;
    for (const modes::LatestUnlock& unlock : modes::CollectLatestUnlocks())
    {
        if (unlock.type.Equals("perk") || (!weaponAllowed && unlock.type.Equals("weapon")) ||
            (!abilitiesAllowed && unlock.type.Equals("ability")))
        {
            continue;
        }
        candidates.Add(unlock);
    }
    if (candidates.Count() == 0)
    {
        return nullptr;
    }
    modes::LatestUnlock drawn = candidates[rand() % candidates.Count()];
    ActorType* type = nullptr;
    if (drawn.type.Equals("weapon"))
    {
        String path;
        path.AssignFormat("actors/weapons/%s.xml", drawn.name.CStr());
        type = ActorTypeRegistry::Global().GetActorType(path.CStr(), true);
    }
    else if (drawn.type.Equals("ability"))
    {
        for (const StringMapEntry& entry : abilityPickups)
        {
            if (entry.key == drawn.name)
            {
                type = ActorTypeRegistry::Global().GetActorType(entry.value.CStr(), true);
                break;
            }
        }
    }
    modes::CountLatestUnlockDrop(drawn);
    return type;
}

ActorType* LootManager::ChooseDrop(bool weaponAllowed, bool weaponForced, ActorType* excluded)
{
    ActorType* latest = PickLatestUnlock(weaponAllowed, true);
    GameDirector& director = GameDirector::Get();
    int32_t level = director.GetNextLevelNumber();
    // The cap is the smaller of the two: with a highest tier of 6 and next level 3, nothing above
    // tier 3 drops.
    int32_t maxTier = highestTier < level ? highestTier : level;

    int32_t lowest = 0;
    ActorType* common = nullptr;
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        Player* player = director.GetPlayer(i);
        ActorType* weapon = player != nullptr ? WeaponOf(player) : nullptr;
        int32_t tier = FindEntry(weapon).tier;
        lowest = i == 0 || tier < lowest ? tier : lowest;
        // Stays set only while all players carry the same weapon; once null it remains null. That
        // shared weapon is not offered again.
        common = i == 0 ? weapon : (common == weapon ? common : nullptr);
    }
    // Capped at 4, so weapons of tier 3 and up are never ruled out as outdated, however good the
    // players' weapons are.
    lowest = lowest < 4 ? lowest : 4;

    ActorType* favourite = latest != excluded ? latest : nullptr;
    bool useWeapons = favourite != nullptr || weaponAllowed;
    // A favourite overrides a forced weapon, so an unlocked ability can still drop then.
    bool onlyWeapons = favourite == nullptr && weaponForced;

    Array<const LootEntry*> candidates;
    // The first pass accepts only the favourite, which must still pass the tier and weapon
    // filters. If it fails them, the second pass opens the whole table.
    for (int pass = 0; pass < 2 && candidates.Count() == 0; ++pass)
    {
        ActorType* wanted = pass == 0 ? favourite : nullptr;
        for (const LootEntry& entry : entries)
        {
            if (entry.type == excluded || entry.tier > maxTier)
            {
                continue;
            }
            bool weapon = IsWeapon(entry.type);
            // One tier below the weakest player's weapon is still accepted: with lowest 3, tiers 0
            // and 1 are out and 2 stays. Untiered entries never count as worse.
            bool worse = entry.tier >= 0 && entry.tier + 1 < lowest;
            if (onlyWeapons)
            {
                if (!weapon || !useWeapons || worse || (common != nullptr && entry.type == common))
                {
                    continue;
                }
            }
            else if (weapon && (!useWeapons || worse || (common != nullptr && entry.type == common)))
            {
                continue;
            }
            if (wanted != nullptr && entry.type != wanted)
            {
                continue;
            }
            // These point into the table, so it must not change before the draw is done.
            candidates.Add(&entry);
        }
    }
    if (candidates.Count() == 0)
    {
        return nullptr;
    }
    int64_t sum = 0;
    for (const LootEntry* entry : candidates)
    {
        sum += Weight(*entry);
    }
    // The added 1 keeps the modulus positive when all weights are zero; r is then 0 and the first
    // candidate is taken.
    int64_t r = (int64_t)rand() % (sum + 1);
    for (const LootEntry* entry : candidates)
    {
        r -= Weight(*entry);
        if (r <= 0)
        {
            return entry->type;
        }
    }
    // Since r never exceeds the sum, the loop has returned by the last candidate; this only
    // completes the function.
    return candidates[candidates.Count() - 1]->type;
}

SOActor* LootManager::SpawnPickup(Stage* stage, ActorType* type, float x, float y, float z, float ttl)
{
    if (stage == nullptr || type == nullptr)
    {
        return nullptr;
    }
    float angle = (float)rand() / 2147483647.0f * kTwoPi;
    SOActor* actor = SOActor_From(stage->CreateActor(type, Vector3{x, y, z}, false, angle));
    if (actor != nullptr && ttl > 1e-6f)
    {
        // Stored as an integer times 1000, so 2.5 becomes 2500. A ttl of zero or less leaves the
        // key unset.
        actor->keyValues.SetInteger("time_to_live", (int32_t)(ttl * 1000.0f));
    }
    return actor;
}

void LootManager::DropPerkPickup(Stage* stage, bool exact, float x, float y, float z)
{
    if (stage == nullptr)
    {
        return;
    }
    Vector3 spot{x, y, z};
    // The place is settled before a perk is drawn, so a failed search ends the call without a
    // draw.
    if (!exact && !FindSpawnPositionInRadius(&spot, Vector3{x, y, z}, false, 20.0f, 40.0f))
    {
        return;
    }
    String id = PerkOffers::Get().DrawRandomPerk(false, true);
    if (id.IsEmpty())
    {
        return;
    }
    ActorType* type = ActorTypeRegistry::Global().GetActorType("actors/pick-ups/perk.xml", true);
    float angle = (float)rand() / 2147483647.0f * kTwoPi;
    SOActor* pickup = type != nullptr ? SOActor_From(stage->CreateActor(type, spot, false, angle)) : nullptr;
    if (pickup == nullptr)
    {
        return;
    }
    DirectorServices& services = GameDirector::Get().Services();
    if (CV_HookSet(services.AddTargetPointer, "DirectorServices.AddTargetPointer"))
    {
        services.AddTargetPointer(pickup);
    }
    // All perks share one actor type, so the pick-up learns which perk it holds from this word,
    // sent once the actor exists.
    Actors_SendWord(pickup, g_commandWords.add_perk_upgrade, id.CStr(), false);
}
