/*
 * Forwards questions and events from the actor code to callbacks that the game rules install. One
 * table, s_hooks, is shared by all the wrappers, and each callback receives the table's user
 * pointer as its last argument. A wrapper whose callback is not set falls back to a neutral result
 * or to another wrapper, so callers need no check of their own. The functions at the top build
 * tagged script arguments.
 */
#include "actors/collision/ActorRulesHooks.h"

#include "actors/collision/ActorPerks.h"
#include "cv/UnsetHook.h"

namespace
{
// Starts out default constructed, so the wrappers can be called before a table has been installed.
ActorRulesHooks s_hooks;
}

// The factories set kind together with the one matching value, so a reader has to look at kind
// before choosing a member.
ActorScriptArgument ActorScriptArgument::Integer(int32_t value)
{
    ActorScriptArgument argument;
    argument.kind = INTEGER;
    argument.integer = value;
    return argument;
}

ActorScriptArgument ActorScriptArgument::Float(float value)
{
    ActorScriptArgument argument;
    argument.kind = FLOAT;
    argument.number = value;
    return argument;
}

ActorScriptArgument ActorScriptArgument::Vector(float x, float y, float z)
{
    ActorScriptArgument argument;
    argument.kind = VECTOR;
    argument.vector[0] = x;
    argument.vector[1] = y;
    argument.vector[2] = z;
    return argument;
}

void Actors_SetRulesHooks(const ActorRulesHooks* hooks)
{
    // The table is copied, so the caller's struct may go away afterwards, but whatever user points
    // to has to stay alive while the hooks are installed. Null puts back the default table.
    s_hooks = hooks != nullptr ? *hooks : ActorRulesHooks();
}

const ActorRulesHooks& Actors_GetRulesHooks()
{
    return s_hooks;
}

const ModifierSet* ActorRules_GetGlobalModifiers()
{
    return CV_HookSet(s_hooks.getGlobalModifiers, "ActorRulesHooks.getGlobalModifiers")
               ? s_hooks.getGlobalModifiers(s_hooks.user)
               : nullptr;
}

SOActor* ActorRules_GetPlayerActor(int index)
{
    return CV_HookSet(s_hooks.getPlayerActor, "ActorRulesHooks.getPlayerActor")
               ? s_hooks.getPlayerActor(index, s_hooks.user)
               : nullptr;
}

int32_t ActorRules_GetMetaPerkLevel(const char* id)
{
    return CV_HookSet(s_hooks.getMetaPerkLevel, "ActorRulesHooks.getMetaPerkLevel")
               ? s_hooks.getMetaPerkLevel(id, s_hooks.user)
               : 0;
}

const ActorFriendGroup* ActorRules_GetEnemiesGroup()
{
    return CV_HookSet(s_hooks.getEnemiesGroup, "ActorRulesHooks.getEnemiesGroup")
               ? s_hooks.getEnemiesGroup(s_hooks.user)
               : nullptr;
}

float ActorRules_GetMechSpeedBonus()
{
    // Tested with a plain null comparison, unlike the other wrappers, which pass the hook and its
    // name through CV_HookSet.
    return s_hooks.getMechSpeedBonus != nullptr ? s_hooks.getMechSpeedBonus(s_hooks.user) : 0.0f;
}

void ActorRules_ApplyPerksToShot(SOActor* weapon, ProjectileShot* shot)
{
    if (CV_HookSet(s_hooks.applyPerksToShot, "ActorRulesHooks.applyPerksToShot") && shot != nullptr)
    {
        s_hooks.applyPerksToShot(weapon, shot, s_hooks.user);
    }
}

void ActorRules_ApplyPerksToProjectile(SOActor* projectile)
{
    if (CV_HookSet(s_hooks.applyPerksToProjectile, "ActorRulesHooks.applyPerksToProjectile") &&
        projectile != nullptr)
    {
        s_hooks.applyPerksToProjectile(projectile, s_hooks.user);
    }
}

int ActorRules_GetNumberOfPlayers()
{
    return CV_HookSet(s_hooks.getNumberOfPlayers, "ActorRulesHooks.getNumberOfPlayers")
               ? s_hooks.getNumberOfPlayers(s_hooks.user)
               : 0;
}

SOActor* ActorRules_GetPlayerActiveActor(int index)
{
    if (CV_HookSet(s_hooks.getPlayerActiveActor, "ActorRulesHooks.getPlayerActiveActor"))
    {
        return s_hooks.getPlayerActiveActor(index, s_hooks.user);
    }
    // Without a separate notion of an active actor, the player's own actor stands in for it.
    return ActorRules_GetPlayerActor(index);
}

int ActorRules_GetPlayerIndexOfActor(SOActor* actor)
{
    if (actor == nullptr)
    {
        return -1;
    }
    if (CV_HookSet(s_hooks.getPlayerIndexOfActor, "ActorRulesHooks.getPlayerIndexOfActor"))
    {
        return s_hooks.getPlayerIndexOfActor(actor, s_hooks.user);
    }
    // Without a direct lookup, search the players in order; the lowest matching index wins. An
    // actor matches as the active actor or as the player's own. If the player count has no hook
    // either, count is 0 and the result is -1.
    int count = ActorRules_GetNumberOfPlayers();
    for (int i = 0; i < count; ++i)
    {
        if (ActorRules_GetPlayerActiveActor(i) == actor || ActorRules_GetPlayerActor(i) == actor)
        {
            return i;
        }
    }
    return -1;
}

PerkDefinition* ActorRules_FindPerk(const char* id, int category)
{
    return CV_HookSet(s_hooks.findPerk, "ActorRulesHooks.findPerk") && id != nullptr
               ? s_hooks.findPerk(id, category, s_hooks.user)
               : nullptr;
}

// Takes ownership of definition: it goes to the hook, or is deleted here when there is none. The
// caller must not use or free it afterwards unless the hook's own contract allows it.
void ActorRules_AddPerk(PerkDefinition* definition)
{
    if (definition == nullptr)
    {
        return;
    }
    if (CV_HookSet(s_hooks.addPerk, "ActorRulesHooks.addPerk"))
    {
        s_hooks.addPerk(definition, s_hooks.user);
        return;
    }
    delete definition;
}

void ActorRules_ModifyIncomingDamage(ActorDamage* damage)
{
    if (CV_HookSet(s_hooks.modifyIncomingDamage, "ActorRulesHooks.modifyIncomingDamage") && damage != nullptr)
    {
        s_hooks.modifyIncomingDamage(damage, s_hooks.user);
    }
}

void ActorRules_AddCameraShake(float amplitude, float frequency, float duration)
{
    if (CV_HookSet(s_hooks.addCameraShake, "ActorRulesHooks.addCameraShake"))
    {
        s_hooks.addCameraShake(amplitude, frequency, duration, s_hooks.user);
    }
}
