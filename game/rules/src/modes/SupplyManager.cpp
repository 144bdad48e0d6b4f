/*
 * Drops supplies into the stage: weapons and power-ups in a steady rhythm, and mech parts on
 * request. SetInterval sets the rhythm, and Update compares the stage clock with the time of the
 * last drop, shortened by the players' speed modifiers. When a drop is due, DropSupplyItem looks
 * at the players and the weapons on the ground, lets the director's services choose a type and a
 * place, spawns the pick-up and restarts the wait. Mech parts follow their own running index and
 * leave the rhythm alone.
 */
#include "rules/modes/SupplyManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/brains/Player.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/TagRegistry.h"
#include "cv/KeyValueStore.h"
#include "cv/UnsetHook.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/progress/MetaGame.h"
#include "world/Stage.h"

namespace
{
constexpr float kTwoPi = 6.28318530718f;

float Random01()
{
    return (float)rand() / 2147483647.0f;
}

// True once the level is decided, by a win as well as by a loss; supplies stop in both cases.
bool Lost(GameDirector& director)
{
    const LevelState& state = director.GetLevelState();
    return state.won || state.lost;
}

// Stage time cut to a whole number, in the unit of the interval, thousandths of a second. Without
// a stage it reads 0.
int32_t StageClock()
{
    Stage* stage = GameDirector::Get().GetStage();
    return stage != nullptr ? (int32_t)stage->GetTime() : 0;
}

// The actor layer's weapon wins when the player has its logic; otherwise the stored name is looked
// up, and an empty name gives null.
ActorType* WeaponTypeOf(Player* player)
{
    actors::Player* logic = Rules_GetPlayerLogic(player);
    if (logic != nullptr)
    {
        return logic->GetWeaponType();
    }
    return player->currentWeapon.IsEmpty()
               ? nullptr
               : ActorTypeRegistry::Global().GetActorType(player->currentWeapon.CStr(), false);
}

// The arrival of a pick-up: a pointer to it and the teleport effect at a random turn.
void Announce(Stage* stage, SOActor* pickup, const Vector3& spot)
{
    DirectorServices& services = GameDirector::Get().Services();
    if (CV_HookSet(services.AddTargetPointer, "DirectorServices.AddTargetPointer"))
    {
        services.AddTargetPointer(pickup);
    }
    if (CV_HookSet(services.EmitEffect, "DirectorServices.EmitEffect"))
    {
        services.EmitEffect(stage, "effects/loot-teleport-appear.xml", spot, Random01() * kTwoPi);
    }
}
} // namespace

const char* SupplyManager::GetMechPartName(int index)
{
    static const char* const names[kMechPartCount] = {
        "actors/pick-ups/mech-part-1.xml", "actors/pick-ups/mech-part-2.xml",
        "actors/pick-ups/mech-part-3.xml", "actors/pick-ups/mech-part-4.xml",
        "actors/pick-ups/mech-part-5.xml", "actors/pick-ups/mech-part-6.xml",
    };
    // An index outside the table gives null instead of reading past its ends.
    return index >= 0 && index < kMechPartCount ? names[index] : nullptr;
}

void SupplyManager::SetInterval(float seconds)
{
    // Seconds become whole milliseconds. For 20 seconds the base is 20000; difficulty 1 stretches
    // the interval to 25000 and difficulty 2 to about 33200, while other difficulties keep the
    // base.
    int32_t base = (int32_t)truncf(seconds * 1000.0f);
    interval = base;
    int plane = MetaGame::Get().GetActiveDifficulty();
    if (plane == 1)
    {
        interval = (int32_t)(1.25f * (float)base);
    }
    else if (plane == 2)
    {
        interval = (int32_t)(1.66f * (float)base);
    }
    nextSupply = 0;
    // Dates the last drop half a base interval before clock zero, so the first supply comes early.
    // With a base of 20000 this is -10000: at speed 1 the first drop is due after 10000, or after
    // 15000 on difficulty 1.
    lastDropTime = (int32_t)((float)base * -0.5f);
    // An interval of zero means no supplies; without this flag Update would find a drop due almost
    // every time.
    disabled = seconds == 0.0f;
}

// Each player with an actor adds the multiplier less 0.6 to a start of 0.6. At a multiplier of
// 1.0, one player gives 1.0 and two give 1.4, so more players shorten the wait without halving it.
float SupplyManager::GetSpeedFactor() const
{
    GameDirector& director = GameDirector::Get();
    float k = 0.6f;
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        SOActor* actor = director.GetPlayerActor(i, true);
        if (actor != nullptr)
        {
            k += GetModifierMultiplier("supply_speed_increase", actor, true) - 0.6f;
        }
    }
    return k;
}

void SupplyManager::Update(float dt)
{
    (void)dt;
    GameDirector& director = GameDirector::Get();
    if (disabled || Lost(director))
    {
        return;
    }
    float k = GetSpeedFactor();
    // Without players the rhythm has no speed at all.
    if (!(k > 0.0f))
    {
        return;
    }
    // An interval of 21000 at a speed of 1.4 is due once more than 15000 has passed.
    if ((float)interval / k < (float)(StageClock() - lastDropTime))
    {
        DropSupplyItem(nullptr, true, 0.0f);
    }
}

// Returns the pick-up, or null if nothing could be chosen, placed or spawned. If a position is
// given, a place within the radius is tried first.
SOActor* SupplyManager::DropSupplyItem(const Vector3* position, bool weaponAllowed, float radius)
{
    GameDirector& director = GameDirector::Get();
    DirectorServices& services = director.Services();
    Stage* stage = director.GetStage();
    if (stage == nullptr)
    {
        return nullptr;
    }
    // Starts from the caller's wish and can only become stricter: one player with the preventing
    // modifier blocks weapons for the whole group.
    bool prevent = !weaponAllowed;
    bool nukes = false;
    bool starter = false;
    int lowest = 0;
    bool anyTier = false;
    ActorType* common = nullptr;
    int highest = CV_HookSet(services.GetHighestLootTier, "DirectorServices.GetHighestLootTier")
                      ? services.GetHighestLootTier()
                      : 0;
    uint32_t starterTag = TagRegistry::Global().FindOrRegister("STARTER_WEAPON");
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        Player* player = director.GetPlayer(i);
        SOActor* actor = player->GetMechOrOwnActor();
        const ModifierSet* modifiers = GetActorModifiers(actor);
        nukes |= modifiers != nullptr && modifiers->GetFloat("powerups_are_nukes", 0.0f) > 1e-6f;
        ActorType* weapon = WeaponTypeOf(player);
        int tier = weapon != nullptr && CV_HookSet(services.GetLootTier, "DirectorServices.GetLootTier")
                       ? services.GetLootTier(weapon)
                       : 0;
        // The first player sets the value, since the initial 0 would otherwise always pass for the
        // lowest tier.
        lowest = anyTier ? (tier < lowest ? tier : lowest) : tier;
        anyTier = true;
        if (actor != nullptr)
        {
            prevent |= GetModifierFlag("prevent_weapon_spawns", actor, true);
        }
        // One player still holding a starter weapon is enough to ask for a weapon drop.
        if (!starter)
        {
            starter = weapon != nullptr && weapon->tags.Test(starterTag);
        }
        // The level is capped at the highest tier that loot can have, so a long run does not widen
        // the gap for ever.
        int allowed = director.GetLevel() < highest ? director.GetLevel() : highest;
        int gap = allowed - lowest;
        // The chance grows with the gap between the allowed tier and the lowest seen so far: about
        // 0.39 at 3, 0.62 at 6 and 0.80 at 10. Below 3 no random number is drawn. The roll is
        // repeated for each player.
        if (gap >= 3 && Random01() < 1.0f - exp2f(-0.2344652131705174f * (float)gap))
        {
            starter = true;
        }
        // Stays set only while all players carry the same weapon type; after the first difference
        // it is null for good.
        common = i == 0 ? weapon : (common == weapon ? common : nullptr);
    }
    int onGround = 0;
    for (int i = 0; i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        if (actor != nullptr && !actor->HasFlags(ACTOR_FLAG_PROP) &&
            director.HasTag(actor, TAG_COLLECTIBLE) && director.HasTag(actor, TAG_WEAPON))
        {
            onGround++;
        }
    }
    // Two weapons lying on the ground are enough to hold back a third. Forcing is tied to this
    // permission, so a starter weapon never overrides the limit or a preventing modifier.
    bool allowWeapon = onGround < 2 && !prevent;
    bool forceWeapon = allowWeapon && starter;
    ActorType* type = CV_HookSet(services.ChooseLootDrop, "DirectorServices.ChooseLootDrop")
                          ? services.ChooseLootDrop(allowWeapon, forceWeapon, common)
                          : nullptr;
    if (type == nullptr)
    {
        return nullptr;
    }
    Vector3 spot;
    bool found = false;
    if (position != nullptr &&
        CV_HookSet(services.FindSpawnPositionInRadius, "DirectorServices.FindSpawnPositionInRadius"))
    {
        found = services.FindSpawnPositionInRadius(stage, &spot, *position, radius, 50.0f);
    }
    if (!found &&
        CV_HookSet(services.FindRandomFreeStagePosition, "DirectorServices.FindRandomFreeStagePosition"))
    {
        found = services.FindRandomFreeStagePosition(stage, &spot, 40.0f);
    }
    // Leaves without touching lastDropTime, as does the exit for a missing type, so Update tries
    // again the next time it runs.
    if (!found)
    {
        return nullptr;
    }
    // Replaces the type only after the choice, so the chance of getting a power-up is unchanged
    // and only its kind differs.
    if (nukes && director.TypeHasTag(type, TAG_POWERUP))
    {
        type = ActorTypeRegistry::Global().GetActorType("actors/pick-ups/instant-nuke.xml", true);
    }
    if (!director.GetLevelParameters().survival && director.TypeHasTag(type, TAG_WEAPON) &&
        Random01() > 0.98f)
    {
        const char* name = type->GetName();
        // Only the file name is kept and prefixed: "actors/weapons/gun.xml" becomes
        // "actors/weapons/epic_gun.xml". A name without a slash is used whole.
        const char* slash = strrchr(name, '/');
        String epic = String::Format("actors/weapons/epic_%.1022s", slash != nullptr ? slash + 1 : name);
        // Only a variant that loads replaces the weapon.
        ActorType* variant = ActorTypeRegistry::Global().GetActorType(epic.CStr(), true);
        if (variant != nullptr && variant->IsUsable())
        {
            type = variant;
        }
    }
    SOActor* pickup = CV_HookSet(services.SpawnPickup, "DirectorServices.SpawnPickup")
                          ? services.SpawnPickup(stage, type, spot, 30.0f)
                          : nullptr;
    if (pickup != nullptr)
    {
        Announce(stage, pickup, spot);
    }
    // Restarts the wait even if the spawn returned null, and also for drops that were requested
    // from outside the rhythm.
    lastDropTime = StageClock();
    return pickup;
}

// Drops up to count mech parts. A part without a free place or a spawned actor is skipped and not
// tried again in this call, so fewer may appear.
void SupplyManager::DropSupplies(int count)
{
    GameDirector& director = GameDirector::Get();
    DirectorServices& services = director.Services();
    Stage* stage = director.GetStage();
    if (stage == nullptr || Lost(director) || count < 1)
    {
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        Vector3 spot;
        if (!CV_HookSet(services.FindRandomFreeStagePosition,
                        "DirectorServices.FindRandomFreeStagePosition") ||
            !services.FindRandomFreeStagePosition(stage, &spot, 80.0f))
        {
            continue;
        }
        ActorType* type = ActorTypeRegistry::Global().GetActorType(GetMechPartName(nextSupply), true);
        SOActor* part = CV_HookSet(services.SpawnPickup, "DirectorServices.SpawnPickup")
                            ? services.SpawnPickup(stage, type, spot, 0.0f)
                            : nullptr;
        if (part == nullptr)
        {
            continue;
        }
        // Moves on only after a successful spawn, so no part is left out of the sequence, and
        // returns to the first after the last.
        nextSupply = (nextSupply + 1) % kMechPartCount;
        Announce(stage, part, spot);
    }
}
