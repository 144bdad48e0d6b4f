// The player record: character, spawning, weapon, perks, powerups, ability and the HUD's key values.
#include "actors/brains/Player.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/ActorsLog.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "cv/DataManager.h"
#include "content/ParticleEffect.h"
#include "cv/UnsetHook.h"
#include "world/Stage.h"
#include "world/StageMessage.h"
#include "options/GameOptions.h"

// These defaults hold on a fresh object until Load meets a CHARACTER array. That array replaces
// the ability, even when it names none, while Load does not touch the mech weapons.
CharacterDefinition::CharacterDefinition()
{
    defaultAbility.Assign("abilities/nova.nut");
    mechWeapons[0].Assign("actors/weapons/mech-minigun.xml");
    mechWeapons[1].Assign("actors/weapons/mech-minigun.R.xml");
}

// A missing database, or one without arrays, clears the preinstalled perks only. The actor type,
// weapon and ability keep what they held before the call.
void CharacterDefinition::Load(const char* fileName)
{
    DMDatabase* database =
        fileName != nullptr ? DataManager::GetFrameworkInstance()->GetDatabase(fileName) : nullptr;
    if (database == nullptr || database->GetNumberOfArrays() == 0)
    {
        preinstalledPerks.Empty();
        return;
    }
    // All three fields are overwritten here, so an absent node gives a null type or an empty
    // ability, not the earlier value.
    if (DMArray* character = database->GetArray("CHARACTER"))
    {
        ActorTypeRegistry& registry = ActorTypeRegistry::Global();
        const char* actorName = character->GetNodeValue("actor", "value");
        const char* weaponName = character->GetNodeValue("default_weapon", "value");
        const char* ability = character->GetNodeValue("default_ability", "value");
        actorType = actorName != nullptr ? registry.GetActorType(actorName, true) : nullptr;
        defaultWeapon = weaponName != nullptr ? registry.GetActorType(weaponName, true) : nullptr;
        defaultAbility.Assign(ability != nullptr ? ability : "");
    }
    // Emptied before the array is looked up, so that loading a second character does not append to
    // the perks of the first, and a file without the array ends with none.
    preinstalledPerks.Empty();
    if (DMArray* perks = database->GetArray("PREINSTALLED_PERKS"))
    {
        for (int i = 0; i < perks->GetNumberOfNodes(); ++i)
        {
            const char* id = perks->GetNodeValueByIndex(i, "id");
            preinstalledPerks.Add(String(id != nullptr ? id : ""));
        }
    }
}

// Entries are separate heap objects owned by the map. A returned pointer therefore stays good
// while others are added, until Clear deletes the entry.
AbilityState* AbilityStateMap::GetOrAdd(const char* id)
{
    if (AbilityState* found = Find(id))
    {
        return found;
    }
    AbilityState* entry = new AbilityState();
    entry->id.Assign(id != nullptr ? id : "");
    entries.Add(entry);
    return entry;
}

// Linear search by exact, case-sensitive text; a null id finds nothing.
AbilityState* AbilityStateMap::Find(const char* id) const
{
    if (id == nullptr)
    {
        return nullptr;
    }
    for (AbilityState* entry : entries)
    {
        if (strcmp(entry->id.CStr(), id) == 0)
        {
            return entry;
        }
    }
    return nullptr;
}

// Pointers handed out by GetOrAdd or Find are dead after this. The key values that the entries
// refer to are not deleted here, as they live in the actor's own store.
void AbilityStateMap::Clear()
{
    for (AbilityState* entry : entries)
    {
        delete entry;
    }
    entries.Empty();
}

namespace actors
{
namespace
{
constexpr float kCoopMarkerOffset = 45.0f;

uint32_t PlayerTag()
{
    return TagRegistry::Global().FindOrRegister("PLAYER");
}
} // namespace

Player::Player(int32_t playerIndex) : index(playerIndex) {}

// Changes the definition only: an actor already in play stays as it is until the next Spawn.
void Player::SetCharacter(const char* fileName)
{
    character.Load(fileName);
    characterFile.Assign(fileName != nullptr ? fileName : "");
}

// With useMech the answer follows the ride: the mech while mounted, the hero otherwise. A mounted
// player without a mech actor gets null, not the hero, so callers must test the result.
SOActor* Player::GetActor(bool useMech) const
{
    if (useMech && ridingMech)
    {
        return PlayerRules_GetMechActor();
    }
    return actor.Get<SOActor>();
}

// Silently drops the message for a null target or one outside a stage, which lets AddPerk pass its
// actors on unchecked.
void Player::SendToActor(SOActor* target, uint16_t command, const char* text, bool flag, float amount)
{
    if (target == nullptr || target->stage == nullptr)
    {
        return;
    }
    StageMessage message;
    message.command = command;
    message.text.Assign(text != nullptr ? text : "");
    message.flag = flag;
    message.amount = amount;
    target->stage->SendMessage(target, message);
}

// Replaces the hero in a fixed order: delete the old actor, create and arm the new one, give it
// its perks, apply modifiers, take the HUD references, then initialize and enable it. Without a
// valid character or a stage nothing changes and the old actor stays. If creation fails the player
// has no actor, but the ability is still chosen.
void Player::Spawn(Stage* stage)
{
    if (!character.IsValid() || stage == nullptr)
    {
        return;
    }
    // Cleared before anything else, because AddPerk and GetActor(true) further down would
    // otherwise still reach for the mech.
    ridingMech = false;
    // The old actor is removed through the stage it stands in, which need not be the one passed
    // in.
    if (SOActor* previous = actor.Get<SOActor>())
    {
        if (previous->stage != nullptr)
        {
            previous->stage->DeleteStageObject(previous);
        }
    }
    // Emptied before the new actor exists, so a failed creation does not leave the handle on the
    // deleted one.
    actor = ActorHandle();
    weaponLock = false;

    Vector3 position{100.0f, 100.0f, 0.0f};
    float angle = 0.0f;
    // Markers count from 1 and index from 0: index 0 looks for player_1, index 2 for player_3.
    String markerId = String::Format("player_%d", index + 1);
    StageObject* marker = stage->GetMarkerById(markerId.CStr());
    if (marker != nullptr)
    {
        position = marker->transform.worldPosition;
        angle = marker->transform.GetWorldAngle();
    }
    else
    {
        // Only the fallback spreads co-op players, so that they do not overlap.
        if (StageObject* first = stage->GetMarkerById("player_1"))
        {
            position = first->transform.worldPosition;
            angle = first->transform.GetWorldAngle();
        }
        // Around the shared point, index 0 stays, 1 moves by (45, 0), 2 by (0, 45) and 3 by (45,
        // 45), which makes a square of four separate places.
        if ((index & 1) != 0)
        {
            position.x += kCoopMarkerOffset;
        }
        if (index >= 2)
        {
            position.y += kCoopMarkerOffset;
        }
    }

    // A type that already has users is left alone, so a respawn does not raise its use count here.
    if (character.defaultWeapon != nullptr && character.defaultWeapon->GetUseCount() == 0)
    {
        character.defaultWeapon->Acquire();
    }
    SOActor* spawned = SOActor_From(stage->CreateActor(character.actorType, position, true, angle));
    if (spawned == nullptr)
    {
        ActorsReport(1, "Player %d: the actor of its character could not be created.", index);
    }
    else
    {
        // The handle must be set before the calls below: SetWeapon, AddPerk and RefreshHudValues
        // all find the actor through it.
        actor = ActorHandle(spawned);
        spawned->tags.Set(PlayerTag());
        SetWeapon(character.defaultWeapon);
        if (!PlayerRules_IsTeleportDisabled())
        {
            ActorType* backpack =
                ActorTypeRegistry::Global().GetActorType("actors/player/backpack.xml", true);
            spawned->AddPropWithId("backpack", "chest", backpack);
        }
        SetRootOwnerFloat(spawned, "energy", 100.0f);
        // store is false because these ids are in the list already. Storing them would also
        // lengthen the list this loop counts against, and it would not end.
        for (int i = 0; i < perkIds.Count(); ++i)
        {
            // Copied: AddPerk does not store here, but the list must not move under the reference.
            String id = perkIds[i];
            AddPerk(id.CStr(), false, false);
        }
        for (int i = 0; i < character.preinstalledPerks.Count(); ++i)
        {
            String id = character.preinstalledPerks[i];
            AddPerk(id.CStr(), false, true);
        }
        // One command after both loops covers the whole set, as the perks were sent with apply
        // false.
        stage->SendCommand(spawned, g_commandWords.apply_modifiers);
        RefreshHudValues();
        // The receiver gets this record through data, so weapon, perks and HUD references are put
        // in place before the message goes out.
        StageMessage initialize;
        initialize.command = g_commandWords.initialize_player;
        initialize.data = this;
        stage->SendMessage(spawned, initialize);
        stage->SendCommand(spawned, g_commandWords.enable);
    }

    // Must come after RefreshHudValues, since SetAbility writes the charges through the entries
    // made there. It runs without an actor too, and then just records the id.
    SetAbility(PlayerRules_AreAbilitiesDisabled() ? "" : character.defaultAbility.CStr());

    const PlayerServices& services = Actors_GetPlayerServices();
    // With this meta perk a random ability takes the place of the one just set. If no candidate
    // qualifies, the choice above stands.
    if (CV_HookSet(services.isMetaPerkActive, "PlayerServices.isMetaPerkActive") &&
        services.isMetaPerkActive("start_ability", services.user))
    {
        Array<String> candidates;
        for (int i = 0; i < PlayerRules_GetNumberOfAbilities(); ++i)
        {
            PlayerAbilityInfo info;
            // Hidden abilities are left out. Without an isUnlocked hook, the remaining ones count
            // as unlocked.
            if (PlayerRules_GetAbility(i, &info) && !info.hidden &&
                (!CV_HookSet(services.isUnlocked, "PlayerServices.isUnlocked") ||
                 services.isUnlocked(info.id, services.user)))
            {
                candidates.Add(String(info.id));
            }
        }
        // Shuffled with the game's generator as it stands, not seeded again from the clock: a play seeded for
        // a repeat (the campaign's runs) starts with the same ability whatever second it began.
        int n = candidates.Count();
        // Each position is swapped with a drawn one. For A, B, C and draws 2, 0, 1 the order
        // becomes C B A, then B C A, then B A C, so B is taken. The loop uses n random numbers, so
        // a change in the number of candidates shifts later draws in a seeded run. With n at 0 the
        // body does not run and there is no division by zero.
        for (int i = 0; i < n; ++i)
        {
            int j = rand() % n;
            String swap = candidates[i];
            candidates[i] = candidates[j];
            candidates[j] = swap;
        }
        if (n > 0)
        {
            SetAbility(candidates[0].CStr());
        }
    }

    if (spawned != nullptr && PlayerRules_GetNumberOfPlayers() > 1)
    {
        spawned->PlayAnimation("coop-marker");
    }
    // Zero means that no effect was shown yet. A time kept from an earlier stage could lie ahead
    // of the new clock, and EmitEffect would then hold effects back until the clock caught up.
    lastEffectTime = 0;
}

// The type is remembered even without an actor. The old prop goes first so that the id names a
// single mount, and a null type leaves the hero unarmed.
void Player::SetWeapon(ActorType* type)
{
    weaponType = type;
    if (SOActor* own = actor.Get<SOActor>())
    {
        own->RemovePropWithId("weapon-primary");
        if (type != nullptr)
        {
            own->AddPropWithId("weapon-primary", "weapon-primary", type);
        }
    }
    PlayerRules_UpdateHudLayout();
}

// store decides whether the id joins perkIds, the list that Spawn sends to a new actor; apply is
// only passed on in the message. A null id does nothing.
void Player::AddPerk(const char* id, bool apply, bool store)
{
    if (id == nullptr)
    {
        return;
    }
    if (store)
    {
        perkIds.Add(String(id));
    }
    String node = String::Format("PERK_%s", id);
    // The counter is kept as text. A missing or non-numeric value reads as 0, so the first call
    // writes 1, and a stored 4 becomes 5.
    const char* counted = Options_GetProfileValue("SUPPLIES", node.CStr(), "collected");
    int count = counted != nullptr ? atoi(counted) : 0;
    String text = String::Format("%d", count + 1);
    Options_SetProfileValue("SUPPLIES", node.CStr(), "collected", text.CStr());

    PlayerPerkInfo info;
    if (PlayerRules_FindPerk(id, PLAYER_PERK_CATEGORY_PERKS, &info))
    {
        const PlayerServices& services = Actors_GetPlayerServices();
        // Only the first player's perks put an icon on screen.
        if (index == 0 && info.icon != nullptr &&
            CV_HookSet(services.addPerkIcon, "PlayerServices.addPerkIcon"))
        {
            services.addPerkIcon(index, info.icon, 1.0f, services.user);
        }
        if (info.epic)
        {
            Options_SetProfileValue("EPIC", id, "seen", "1");
        }
    }

    // The hero receives the perk even while riding, so that it is there after leaving the mech.
    // The mech gets a message of its own, and the comparison stops a second one when both are the
    // same actor.
    SOActor* own = actor.Get<SOActor>();
    SendToActor(own, g_commandWords.add_perk_upgrade, id, apply, 0.0f);
    if (ridingMech)
    {
        SOActor* mech = PlayerRules_GetMechActor();
        if (mech != own)
        {
            SendToActor(mech, g_commandWords.add_perk_upgrade, id, apply, 0.0f);
        }
    }
    PlayerRules_UpdateHudLayout();
}

void Player::AddPowerup(const char* id, bool apply, float duration)
{
    // Unlike a perk, a powerup goes only to the body in use; TransferPowerups carries it over when
    // the player mounts or leaves.
    SOActor* current = GetActor(true);
    if (current == nullptr || id == nullptr)
    {
        return;
    }
    // The brain takes the number as seconds already used, so the powerup runs min(d, D).
    float used = 0.0f;
    PlayerPerkInfo info;
    // A duration of zero or less, or an id that is not found, leaves used at 0, which asks for the
    // full time. DismountMech relies on this for its shield.
    if (duration > 0.000001f && PlayerRules_FindPerk(id, PLAYER_PERK_CATEGORY_POWERUPS, &info))
    {
        float full = info.duration;
        used = full - duration;
        // With a full time of 10 seconds, a duration of 4 gives 6 used and 4 left. A duration of
        // 15 gives -5, which is raised to 0, so the powerup runs its 10 seconds and no longer.
        used = used < 0.0f ? 0.0f : (used > full ? full : used);
    }
    SendToActor(current, g_commandWords.add_powerup_upgrade, id, apply, used);
    PlayerRules_UpdateHudLayout();
}

void Player::SetAbility(const char* id)
{
    abilityId.Assign(id != nullptr ? id : "");
    if (SOActor* own = actor.Get<SOActor>())
    {
        // The prop in the secondary mount carries the ability's id in its own key values, so it
        // has to be rewritten with each change, also when the id becomes empty.
        if (ActorPropMount* secondary = own->GetPropWithId("weapon-secondary"))
        {
            if (secondary->prop != nullptr)
            {
                secondary->prop->keyValues.SetString("damage_dealer_id", abilityId.CStr());
            }
        }
    }
    // The entry comes from RefreshHudValues. An ability that had no entry there keeps its id, but
    // no charges are written for it.
    AbilityState* entry = abilityTimers.Find(abilityId.CStr());
    if (GetActor(true) != nullptr && !abilityId.IsEmpty() && entry != nullptr)
    {
        // Stays -1 when the ability is not found or its numberOfActivations is below 1.
        int32_t charges = -1;
        PlayerAbilityInfo info;
        if (PlayerRules_FindAbility(abilityId.CStr(), &info) && info.numberOfActivations >= 1)
        {
            // The multiplier is used as a count: 1.0 adds no uses and 2.0 adds one. With 3
            // activations, a multiplier of 2.0 and meta perk level 1 the result is 3 + 1 + 1 = 5.
            // A multiplier of 1.5 gives 3.5, cut to 3 before the level is added.
            float uses = GetModifierMultiplier("special_ability_uses_increase", GetActor(true), false) - 1.0f;
            charges = (int32_t)truncf((float)info.numberOfActivations + uses) +
                      ActorRules_GetMetaPerkLevel("ability_charges");
        }
        if (entry->activationsLeft != nullptr)
        {
            entry->activationsLeft->value = charges;
        }
        if (entry->activationsMax != nullptr)
        {
            entry->activationsMax->value = charges;
        }
    }
    PlayerRules_UpdateHudLayout();
}

// Takes pointers straight into the key values of the body in use, so it must run again whenever
// that body changes, as Spawn, MountMech and DismountMech do.
void Player::RefreshHudValues()
{
    SOActor* current = GetActor(true);
    hudActor.Set(current);
    // Dropped even when there is no actor, so that no entry keeps pointers into the store of an
    // earlier one.
    abilityTimers.Clear();
    if (current == nullptr)
    {
        clipLeft = clipSize = energyLeft = energyMax = nullptr;
        teleportCooldownRatio = teleportMaxCharges = teleportAngle = nullptr;
        return;
    }
    KeyValueStore& store = current->keyValues;
    // Creates the key with 0 if it is absent, so that the lookup after it has something to find
    // before a brain has written a value.
    auto integer = [&](const char* name)
    {
        GetOrAddActorInteger(current, name, 0);
        return store.GetKeyValueInteger(name);
    };
    auto number = [&](const char* name)
    {
        GetOrAddActorFloat(current, name, 0.0f);
        return store.GetKeyValueFloat(name);
    };
    clipLeft = integer("clip_left");
    clipSize = integer("clip_size");
    energyLeft = integer("energy_left");
    energyMax = integer("energy_max");
    teleportCooldownRatio = number("teleport_cooldown_ratio");
    teleportMaxCharges = number("teleport_max_charges");
    teleportAngle = number("teleport_angle");
    for (int i = 0; i < PlayerRules_GetNumberOfAbilities(); ++i)
    {
        PlayerAbilityInfo info;
        if (!PlayerRules_GetAbility(i, &info))
        {
            continue;
        }
        AbilityState* entry = abilityTimers.GetOrAdd(info.id);
        // The ability's id is part of the key, so abilities do not share counters: an id of nova
        // reads ability_cooldown_timer_nova.
        entry->cooldownTimer = number(String::Format("ability_cooldown_timer_%s", info.id).CStr());
        entry->activationsLeft = integer(String::Format("ability_activations_left_%s", info.id).CStr());
        entry->activationsMax = integer(String::Format("ability_activations_max_%s", info.id).CStr());
    }
}

// Guard shared by the HUD getters, which answer 0 when it gives null. After a switch between hero
// and mech they read 0 until RefreshHudValues has run for the new body.
SOActor* Player::GetReferencedActor() const
{
    // The references die with the store they point into: only a live actor that is still the current one
    // may be read through them.
    SOActor* current = GetActor(true);
    if (current == nullptr || !hudActor.Matches(current))
    {
        return nullptr;
    }
    return current;
}

float Player::GetTeleportMaxCharges() const
{
    return GetReferencedActor() != nullptr && teleportMaxCharges != nullptr ? teleportMaxCharges->value
                                                                            : 0.0f;
}

float Player::GetTeleportCooldownRatio() const
{
    return GetReferencedActor() != nullptr && teleportCooldownRatio != nullptr ? teleportCooldownRatio->value
                                                                               : 0.0f;
}

float Player::GetTeleportAngle() const
{
    return GetReferencedActor() != nullptr && teleportAngle != nullptr ? teleportAngle->value : 0.0f;
}

// An id without an entry gives 0, which a caller cannot tell from a cooldown that has run out.
float Player::GetAbilityCooldown(const char* id) const
{
    AbilityState* entry = GetReferencedActor() != nullptr ? abilityTimers.Find(id) : nullptr;
    return entry != nullptr && entry->cooldownTimer != nullptr ? entry->cooldownTimer->value : 0.0f;
}

int32_t Player::GetAbilityActivationsLeft(const char* id) const
{
    AbilityState* entry = GetReferencedActor() != nullptr ? abilityTimers.Find(id) : nullptr;
    return entry != nullptr && entry->activationsLeft != nullptr ? entry->activationsLeft->value : 0;
}

int32_t Player::GetClipLeft() const
{
    return GetReferencedActor() != nullptr && clipLeft != nullptr ? clipLeft->value : 0;
}

int32_t Player::GetClipSize() const
{
    return GetReferencedActor() != nullptr && clipSize != nullptr ? clipSize->value : 0;
}

int32_t Player::GetEnergyLeft() const
{
    return GetReferencedActor() != nullptr && energyLeft != nullptr ? energyLeft->value : 0;
}

int32_t Player::GetEnergyMax() const
{
    return GetReferencedActor() != nullptr && energyMax != nullptr ? energyMax->value : 0;
}

String Player::GetPerksString() const
{
    String text;
    for (int i = 0; i < perkIds.Count(); ++i)
    {
        // Empty ids are skipped, so a list of a, an empty id and b gives a;b without a doubled
        // separator. An id stored twice appears twice.
        if (perkIds[i].IsEmpty())
        {
            continue;
        }
        text = text.IsEmpty() ? perkIds[i] : String::Format("%s;%s", text.CStr(), perkIds[i].CStr());
    }
    return text;
}

// One limit for the player as a whole, not per effect: a different effect within the interval is
// dropped as well.
void Player::EmitEffect(ParticleEffect* effect)
{
    SOActor* current = GetActor(true);
    if (effect == nullptr || current == nullptr || current->stage == nullptr)
    {
        return;
    }
    int32_t now = (int32_t)current->stage->GetTime();
    // After an effect at 1000, a call at 1199 is dropped and one at 1200 passes. Dropped calls do
    // not move the time, so steady calls still show an effect at intervals instead of blocking
    // themselves.
    if (lastEffectTime != 0 && now - lastEffectTime < 200)
    {
        return;
    }
    lastEffectTime = now;
    const PlayerServices& services = Actors_GetPlayerServices();
    ParticleEmitInfo info;
    info.target = CV_HookSet(services.getStageParticles, "PlayerServices.getStageParticles")
                      ? services.getStageParticles(current->stage, services.user)
                      : nullptr;
    info.position[0] = current->transform.worldPosition.x;
    info.position[1] = current->transform.worldPosition.y;
    info.position[2] = current->transform.worldPosition.z;
    info.owner = current;
    ParticleEffectManager::GetInstance()->EmitEffect(effect, info);
}
} // namespace actors
