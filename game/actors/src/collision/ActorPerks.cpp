/*
 * Keeps the perks and timed powerups an actor holds, folds their modifiers into one set, and
 * passes actor events to the scripts of the held definitions. Adding or removing an entry ends in
 * Recompute, which rebuilds the set from nothing and takes a new revision number. Update retires
 * powerups by the stage clock and raises dirty when one ran out; Think turns that into an
 * apply_modifiers message and then runs the scripts. Think therefore has to come after one Update
 * and before the next, which lowers dirty again. ModifierSet_ApplyToActor turns a set into actor
 * properties, working from the type's values so that repeated calls do not compound.
 */
#include "actors/collision/ActorPerks.h"

#include <cmath>
#include <cstring>

#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/FriendGroups.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "cv/UnsetHook.h"
#include "world/Stage.h"

namespace
{
// One lookup for the whole program. While it is null, Actors_GetPerks answers null for every
// actor.
ActorPerks* (*s_perksLookup)(SOActor* actor) = nullptr;

// Whole milliseconds of a single-precision value; windows from data or huge steps saturate instead of
// overflowing the conversion.
int32_t SaturateMs(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : (int32_t)value);
}

// Converting a float outside the int32 range is undefined in C++, so NaN and both ends are handled
// before the cast. The upper literal rounds to 2147483648.0f, which is why the test is >= and not
// >.
int32_t TruncateMs(float value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 2147483647.0f)
    {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f)
    {
        return INT32_MIN;
    }
    return (int32_t)value;
}

bool HasId(const PerkDefinition* definition, const char* id)
{
    return definition != nullptr && id != nullptr && definition->id.Equals(id);
}

// Scripts receive actors as integer handles, with 0 standing for no actor.
int32_t HandleOf(const SOActor* actor)
{
    return actor != nullptr ? (int32_t)actor->GetHandle() : 0;
}

// Modifiers are stored as the change from 1: a value of 0.25 gives 1.25, while a missing name or a
// null set gives 1.0 and changes nothing.
float Multiplier(const ModifierSet* set, const char* name)
{
    return 1.0f + (set != nullptr ? set->GetFloat(name, 0.0f) : 0.0f);
}
} // namespace

void PerkDefinition::InitFromKeyValues(const char* newId, const KeyValueStore* modifierValues)
{
    id.Assign(newId);
    modifiers.Clear();
    modifiers.CopyFrom(modifierValues);
}

void PerkDefinition::Activate(SOActor* actor)
{
    const ActorRulesHooks& hooks = Actors_GetRulesHooks();
    if (CV_HookSet(hooks.activatePerk, "ActorRulesHooks.activatePerk"))
    {
        hooks.activatePerk(this, actor, hooks.user);
    }
}

void PerkDefinition::Deactivate(SOActor* actor)
{
    const ActorRulesHooks& hooks = Actors_GetRulesHooks();
    if (CV_HookSet(hooks.deactivatePerk, "ActorRulesHooks.deactivatePerk"))
    {
        hooks.deactivatePerk(this, actor, hooks.user);
    }
}

namespace
{
// One counter serves all ActorPerks objects, so two of them do not share a revision until the 32
// bits wrap. A reader that remembers the last number it saw can compare it to learn that the
// modifiers were rebuilt.
uint32_t NextModifiersRevision()
{
    static uint32_t s_lastRevision = 0;
    return ++s_lastRevision;
}
} // namespace

ActorPerks::ActorPerks()
{
    perks.shrinkOnRemove = true;
    powerups.shrinkOnRemove = true;
    scripted.shrinkOnRemove = true;
}

// The same definition may be added twice; it then counts twice in the modifiers and has two
// entries in scripted. Activate is not called from here.
void ActorPerks::AddPerk(PerkDefinition* definition)
{
    if (definition == nullptr)
    {
        return;
    }
    perks.Add(definition);
    if (definition->hasVirtualMachine)
    {
        scripted.Add(definition);
    }
    Recompute();
}

// The entry's window runs from startMs for duration seconds: a start of 10000 with 2.5 seconds
// ends at 12500. A zero duration adds nothing. The null check also matters later, since Update,
// Recompute and ClearPowerups use the definition of each entry unchecked.
void ActorPerks::AddPowerup(PerkDefinition* definition, int32_t startMs, float duration)
{
    if (definition == nullptr || duration == 0.0f)
    {
        return;
    }
    PowerupEntry entry;
    entry.definition = definition;
    entry.start_ms = startMs;
    // Integer milliseconds: a float sum loses whole steps once the stage clock is a few hours on.
    entry.end_ms = SaturateMs((int64_t)startMs + (int64_t)TruncateMs(duration * 1000.0f));
    entry.active = true;
    powerups.Add(entry);
    if (definition->hasVirtualMachine)
    {
        scripted.Add(definition);
    }
    Recompute();
}

// Takes out one entry by pointer, so a definition that is held twice keeps its other entry and
// still gets events.
void ActorPerks::RemoveScripted(const PerkDefinition* definition)
{
    for (int i = 0; i < scripted.Count(); ++i)
    {
        if (scripted[i] == definition)
        {
            scripted.RemoveAt(i);
            return;
        }
    }
}

void ActorPerks::RemoveScriptedWithId(const char* id)
{
    for (int i = 0; i < scripted.Count(); ++i)
    {
        if (HasId(scripted[i], id))
        {
            scripted.RemoveAt(i);
            return;
        }
    }
}

void ActorPerks::RemovePerk(SOActor* actor, const char* id)
{
    if (id == nullptr)
    {
        return;
    }
    bool changed = false;
    for (int i = 0; i < perks.Count(); ++i)
    {
        if (HasId(perks[i], id))
        {
            // Deactivate runs while the perk is still in the list; after RemoveAt the index would
            // name another perk or none.
            perks[i]->Deactivate(actor);
            perks.RemoveAt(i);
            changed = true;
            break;
        }
    }
    // The script entry is looked for even when no perk matched. Comparing counts shows whether one
    // went, so a call that removes nothing leaves the revision alone.
    int before = scripted.Count();
    RemoveScriptedWithId(id);
    if (changed || scripted.Count() != before)
    {
        Recompute();
    }
}

void ActorPerks::RemovePowerup(SOActor* actor, const char* id)
{
    if (id == nullptr)
    {
        return;
    }
    bool changed = false;
    for (int i = 0; i < powerups.Count(); ++i)
    {
        if (HasId(powerups[i].definition, id))
        {
            powerups[i].definition->Deactivate(actor);
            powerups.RemoveAt(i);
            changed = true;
            break;
        }
    }
    int before = scripted.Count();
    RemoveScriptedWithId(id);
    if (changed || scripted.Count() != before)
    {
        Recompute();
    }
}

// Deactivates each powerup while the list is still whole and empties it afterwards. Perks stay,
// and the final Recompute leaves their modifiers alone in the set.
void ActorPerks::ClearPowerups(SOActor* actor)
{
    for (int i = 0; i < powerups.Count(); ++i)
    {
        PerkDefinition* definition = powerups[i].definition;
        definition->Deactivate(actor);
        RemoveScriptedWithId(definition->id.CStr());
    }
    powerups.Empty();
    Recompute();
}

bool ActorPerks::HasPerk(const char* id) const
{
    for (const PerkDefinition* definition : perks)
    {
        if (HasId(definition, id))
        {
            return true;
        }
    }
    return false;
}

bool ActorPerks::HasPowerup(const char* id) const
{
    for (const PowerupEntry& entry : powerups)
    {
        if (HasId(entry.definition, id))
        {
            return true;
        }
    }
    return false;
}

// Drops everything without calling Deactivate on the definitions. It still takes a new revision,
// so the emptied set is seen as a change.
void ActorPerks::Reset()
{
    perks.Empty();
    powerups.Empty();
    // Scripts of perks no longer held must not hear of the actor's events any more.
    scripted.Empty();
    modifiers.Clear();
    modifiersRevision = NextModifiersRevision();
    dirty = false;
    // -1 means no earlier Update, so the next one has no clock difference to use and falls back on
    // dt.
    lastUpdateMs = -1;
}

// The pointer leads into the list itself, so it must not be kept across a call that adds or
// removes powerups.
const PowerupEntry* ActorPerks::GetPowerup(int index) const
{
    return index >= 0 && index < powerups.Count() ? &powerups[index] : nullptr;
}

PerkDefinition* ActorPerks::GetScripted(int index) const
{
    return index >= 0 && index < scripted.Count() ? scripted[index] : nullptr;
}

PerkDefinition* ActorPerks::GetPerk(int index) const
{
    return index >= 0 && index < perks.Count() ? perks[index] : nullptr;
}

void ActorPerks::Recompute()
{
    modifiersRevision = NextModifiersRevision();
    modifiers.Clear();
    for (PerkDefinition* definition : perks)
    {
        modifiers.Accumulate(&definition->modifiers);
    }
    // Every entry starts as active again, because the one that held back the others of its group
    // may have been removed since the last call.
    for (PowerupEntry& entry : powerups)
    {
        entry.active = true;
    }
    // Within a group only the earliest entry still held counts.
    for (int i = 0; i < powerups.Count(); ++i)
    {
        const String& group = powerups[i].definition->powerupGroup;
        if (group.IsEmpty())
        {
            continue;
        }
        // Earliest means position in the list, not start_ms. With A, B and C added in that order
        // to one group, A counts and B and C wait; once A is gone, the next Recompute makes B
        // active and C goes on waiting.
        for (int j = i + 1; j < powerups.Count(); ++j)
        {
            if (powerups[j].definition->powerupGroup == group)
            {
                powerups[j].active = false;
            }
        }
    }
    for (const PowerupEntry& entry : powerups)
    {
        if (entry.active)
        {
            modifiers.Accumulate(&entry.definition->modifiers);
        }
    }
}

void ActorPerks::Update(SOActor* actor, float dt)
{
    dirty = false;
    if (actor == nullptr || actor->GetStage() == nullptr)
    {
        return;
    }
    int64_t now = actor->GetStage()->GetTime();
    bool removed = false;
    // Waiting entries move with the stage clock itself, in whole milliseconds: no frame loses any of a
    // waiting window, and a waiting window never starts after the clock it is compared with.
    int64_t wholeMs = 0;
    if (lastUpdateMs >= 0)
    {
        // A clock that stands still or runs backwards moves waiting entries by 0.
        wholeMs = now > lastUpdateMs ? now - lastUpdateMs : 0;
    }
    else if (std::isfinite(dt) && dt > 0.0f)
    {
        wholeMs = (int64_t)TruncateMs(dt * 1000.0f);
    }
    lastUpdateMs = now;
    // Runs from the end because RemoveAt shifts the later entries, which have been handled by
    // then.
    for (int i = powerups.Count() - 1; i >= 0; --i)
    {
        PowerupEntry& entry = powerups[i];
        if (!entry.active)
        {
            // Waiting behind another of its group: keeps its full remaining time.
            entry.start_ms = SaturateMs((int64_t)entry.start_ms + wholeMs);
            entry.end_ms = SaturateMs((int64_t)entry.end_ms + wholeMs);
        }
        // Both ends belong to the window: an end of 12500 still holds at 12500 and is dropped at
        // 12501. For a waiting entry the test uses the window just moved, so 1000 to 6000 becomes
        // 1016 to 6016 after a 16 ms step.
        if (now >= entry.start_ms && now <= entry.end_ms)
        {
            continue;
        }
        // Copied out first, since entry refers to a list slot that RemoveAt gives up.
        PerkDefinition* definition = entry.definition;
        definition->Deactivate(actor);
        if (definition->hasVirtualMachine)
        {
            RemoveScripted(definition);
        }
        powerups.RemoveAt(i);
        removed = true;
    }
    // One Recompute after the loop is enough for several expiries. An entry that takes over its
    // group here was still moved as waiting in this pass, so it begins with its remaining time
    // intact.
    if (removed)
    {
        dirty = true;
        Recompute();
    }
}

// Calls the function in each held script that defines it and passes over the others. The arguments
// sit on the caller's stack, so they are valid just for the length of the call.
void ActorPerks::Dispatch(const char* function, const ActorScriptArgument* arguments, int count)
{
    const ActorRulesHooks& hooks = Actors_GetRulesHooks();
    if (!CV_HookSet(hooks.scriptFunctionExists, "ActorRulesHooks.scriptFunctionExists") ||
        !CV_HookSet(hooks.callScriptFunction, "ActorRulesHooks.callScriptFunction"))
    {
        return;
    }
    // A script may add or remove perks while it runs: the count is read again every step.
    for (int i = 0; i < scripted.Count(); ++i)
    {
        PerkDefinition* definition = scripted[i];
        if (!definition->hasVirtualMachine || definition->virtualMachine == nullptr)
        {
            continue;
        }
        if (!hooks.scriptFunctionExists(definition->virtualMachine, function, hooks.user))
        {
            continue;
        }
        hooks.callScriptFunction(definition->virtualMachine, function, arguments, count, hooks.user);
    }
}

void ActorPerks::Think(SOActor* actor, float dt)
{
    // The message goes out before OnThink runs, and dirty stays set until the next Update lowers
    // it.
    if (dirty && actor != nullptr && actor->GetStage() != nullptr)
    {
        StageMessage message;
        message.command = g_commandWords.apply_modifiers;
        actor->GetStage()->SendMessage(actor, message);
    }
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(actor)),
                                       ActorScriptArgument::Float(dt)};
    Dispatch("OnThink", arguments, 2);
}

void ActorPerks::OnStartDying(SOActor* actor)
{
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(actor))};
    Dispatch("OnStartDying", arguments, 1);
}

void ActorPerks::OnDeath(SOActor* actor)
{
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(actor))};
    Dispatch("OnDeath", arguments, 1);
}

void ActorPerks::OnTeleport(SOActor* actor, const Vector3& from, const Vector3& to)
{
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(actor)),
                                       ActorScriptArgument::Vector(from.x, from.y, from.z),
                                       ActorScriptArgument::Vector(to.x, to.y, to.z)};
    Dispatch("OnTeleport", arguments, 3);
}

void ActorPerks::OnReloadStarted(SOActor* owner, SOActor* weapon, float reloadTime)
{
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(owner)),
                                       ActorScriptArgument::Integer(HandleOf(weapon)),
                                       ActorScriptArgument::Float(reloadTime)};
    Dispatch("OnReloadStarted", arguments, 3);
}

void ActorPerks::OnReloadEnded(SOActor* owner, SOActor* weapon)
{
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(owner)),
                                       ActorScriptArgument::Integer(HandleOf(weapon))};
    Dispatch("OnReloadEnded", arguments, 2);
}

void ActorPerks::OnDealtDamage(const ActorDamage* damage)
{
    if (damage == nullptr)
    {
        return;
    }
    // Target comes before source, and scripts rely on this order. An actor that can no longer be
    // resolved is passed as 0.
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(damage->target.Get<SOActor>())),
                                       ActorScriptArgument::Integer(HandleOf(damage->source.Get<SOActor>())),
                                       ActorScriptArgument::Float(damage->amount),
                                       ActorScriptArgument::Integer(damage->type)};
    Dispatch("OnDealtDamage", arguments, 4);
}

void ActorPerks::OnMultikill(SOActor* actor, int32_t streakLevel)
{
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(actor)),
                                       ActorScriptArgument::Integer(streakLevel)};
    Dispatch("OnMultikill", arguments, 2);
}

void ActorPerks::OnHit(SOActor* actor, SOActor* hitter)
{
    ActorScriptArgument arguments[] = {ActorScriptArgument::Integer(HandleOf(actor)),
                                       ActorScriptArgument::Integer(HandleOf(hitter))};
    Dispatch("OnHit", arguments, 2);
}

void Actors_SetPerksLookup(ActorPerks* (*lookup)(SOActor* actor))
{
    s_perksLookup = lookup;
}

ActorPerks* Actors_GetPerks(SOActor* actor)
{
    return actor != nullptr && s_perksLookup != nullptr ? s_perksLookup(actor) : nullptr;
}

void ModifierSet_ApplyToActor(const ModifierSet* set, SOActor* actor)
{
    if (actor == nullptr || actor->GetActorType() == nullptr)
    {
        return;
    }
    const ActorProperties& typeValues = actor->GetActorType()->properties;
    ActorProperties& values = actor->properties;
    TagRegistry& tags = TagRegistry::Global();

    float health = Multiplier(set, "health_increase");
    if (actor->tags.Test(tags.FindOrRegister("PLAYER")))
    {
        // Each level adds 0.05 to the multiplier instead of multiplying it: an increase of 0.25 at
        // level 3 gives 1.40.
        health += 0.05f * (float)ActorRules_GetMetaPerkLevel("health_boost");
    }
    float maximum = health * typeValues.maxHitPoints;
    // A higher maximum also heals by the difference, so this must run before maxHitPoints is
    // overwritten. Going from 100 to 125 turns 60 hit points into 85. A lower maximum takes
    // nothing away except what lies above it.
    if (maximum > values.maxHitPoints)
    {
        values.hitPoints += maximum - values.maxHitPoints;
    }
    values.maxHitPoints = maximum;
    if (values.hitPoints > maximum)
    {
        values.hitPoints = maximum;
    }
    if (values.hitPoints < 0.0f)
    {
        values.hitPoints = 0.0f;
    }

    values.damage = Multiplier(set, "damage_increase") * typeValues.damage;

    const ActorFriendGroup* enemies = ActorRules_GetEnemiesGroup();
    if (enemies != nullptr && enemies->IsFriendOf(actor))
    {
        float timer = Multiplier(set, "timer_multiplier_increase");
        // The first factor is held at 0.05 or more, so this set's modifiers alone cannot stop or
        // reverse the actor's time. The second comes from the modifiers of player 0's actor, not
        // from this set.
        actor->timeScale =
            (timer > 0.05f ? timer : 0.05f) *
            GetModifierMultiplier("monster_speed_increase", ActorRules_GetPlayerActor(0), true);
    }

    float speed = Multiplier(set, "speed_increase");
    // An increase of -1.5 gives a factor of -0.5, which is raised to 0 so the speed cannot turn
    // negative.
    float moveSpeed = (speed > 0.0f ? speed : 0.0f) * typeValues.maxMoveSpeed;
    if (actor->tags.Test(tags.FindOrRegister("MECH")))
    {
        // Added after the multiplication, so speed_increase does not scale this bonus.
        moveSpeed += 100.0f * ActorRules_GetMechSpeedBonus();
    }
    values.maxMoveSpeed = moveSpeed;
    // Full input then tops out at the max move speed.
    values.moveAcceleration = values.dampeningFactor * moveSpeed;

    values.turnSpeed = typeValues.turnSpeed;

    // Size is a plain addition to the initial scale and not a factor: 1.5 with an increase of 0.2
    // gives 1.7.
    actor->SetScale(values.initialScale + (set != nullptr ? set->GetFloat("size_increase", 0.0f) : 0.0f));
}
