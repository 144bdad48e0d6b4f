/*
 * Keeps two process-wide tables of callbacks, one for game rules and one for player input, and
 * wraps their members in functions that can be called whether or not the member is set. A setter
 * copies a whole table in; the wrappers then call through that copy and hand its user pointer back
 * to the callback. When a callback is unset, the answer is a neutral value such as false, 0 or
 * null. Perks, abilities and the number of players instead fall back to the managers that other
 * brains use. The tables have no lock, so setting and reading them has to be ordered by the
 * caller.
 */
#include "actors/brains/PlayerServices.h"

#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "cv/UnsetHook.h"

namespace
{
PlayerServices s_rules;
PlayerInputServices s_input;
} // namespace

// Replaces the table as a whole: members unset in the new one do not keep their earlier callbacks,
// and null empties it. The struct is copied, but whatever user points to must outlive its use
// here.
void Actors_SetPlayerServices(const PlayerServices* services)
{
    s_rules = services != nullptr ? *services : PlayerServices();
}

// A reference to the live table, so a caller that holds on to it sees the next
// Actors_SetPlayerServices at once.
const PlayerServices& Actors_GetPlayerServices()
{
    return s_rules;
}

// Null empties the set, after which Actors_InstallDefaultPlayerInput will fill it again.
void Actors_SetPlayerInputServices(const PlayerInputServices* services)
{
    s_input = services != nullptr ? *services : PlayerInputServices();
}

const PlayerInputServices& Actors_GetPlayerInputServices()
{
    return s_input;
}

// An unset hook means not disabled; the teleport and mech questions below follow the same rule.
bool PlayerRules_AreAbilitiesDisabled()
{
    return CV_HookSet(s_rules.areAbilitiesDisabled, "PlayerServices.areAbilitiesDisabled") &&
           s_rules.areAbilitiesDisabled(s_rules.user);
}

bool PlayerRules_IsTeleportDisabled()
{
    return CV_HookSet(s_rules.isTeleportDisabled, "PlayerServices.isTeleportDisabled") &&
           s_rules.isTeleportDisabled(s_rules.user);
}

bool PlayerRules_IsMechDisabled()
{
    return CV_HookSet(s_rules.isMechDisabled, "PlayerServices.isMechDisabled") &&
           s_rules.isMechDisabled(s_rules.user);
}

bool PlayerRules_HasLevelEnded()
{
    return CV_HookSet(s_rules.hasLevelEnded, "PlayerServices.hasLevelEnded") &&
           s_rules.hasLevelEnded(s_rules.user);
}

int32_t PlayerRules_GetGameMode()
{
    return CV_HookSet(s_rules.getGameMode, "PlayerServices.getGameMode") ? s_rules.getGameMode(s_rules.user)
                                                                         : 0;
}

bool PlayerRules_IsBatteryLevel()
{
    return CV_HookSet(s_rules.isBatteryLevel, "PlayerServices.isBatteryLevel") &&
           s_rules.isBatteryLevel(s_rules.user);
}

// Without its own hook the count comes from the actor rules, not from a fixed number.
int32_t PlayerRules_GetNumberOfPlayers()
{
    if (CV_HookSet(s_rules.getNumberOfPlayers, "PlayerServices.getNumberOfPlayers"))
    {
        return s_rules.getNumberOfPlayers(s_rules.user);
    }
    return ActorRules_GetNumberOfPlayers();
}

actors::Player* PlayerRules_FindPlayerByActor(SOActor* actor)
{
    return CV_HookSet(s_rules.findPlayerByActor, "PlayerServices.findPlayerByActor")
               ? s_rules.findPlayerByActor(actor, s_rules.user)
               : nullptr;
}

int32_t PlayerRules_GetEnergyCount()
{
    return CV_HookSet(s_rules.getEnergyCount, "PlayerServices.getEnergyCount")
               ? s_rules.getEnergyCount(s_rules.user)
               : 0;
}

// Returns false for a null id. info may be null when only the existence of the perk matters.
bool PlayerRules_FindPerk(const char* id, int32_t category, PlayerPerkInfo* info)
{
    // Takes the result when the caller passes no struct, so that the callback gets a place to
    // write to.
    PlayerPerkInfo unused;
    PlayerPerkInfo* out = info != nullptr ? info : &unused;
    if (id == nullptr)
    {
        return false;
    }
    if (CV_HookSet(s_rules.findPerk, "PlayerServices.findPerk"))
    {
        return s_rules.findPerk(id, category, out, s_rules.user);
    }
    // The perk manager as the other brains reach it: the duration only.
    const PerkDefinition* definition = ActorRules_FindPerk(id, category);
    if (definition == nullptr)
    {
        return false;
    }
    *out = PlayerPerkInfo();
    // The struct was reset just before, so on this path icon, epic and the rest hold their
    // defaults and not leftovers of an earlier lookup.
    out->duration = definition->duration;
    return true;
}

// Without the player's own ability members, the ability manager as the ability behaviour reaches it.
int32_t PlayerRules_GetNumberOfAbilities()
{
    // The count and PlayerRules_GetAbility choose their source separately. Set both callbacks or
    // neither, or the count of one manager would be used to index the other.
    if (s_rules.getNumberOfAbilities != nullptr)
    {
        return s_rules.getNumberOfAbilities(s_rules.user);
    }
    const ActorBehaviorServices& behaviors = Actors_GetBehaviorServices();
    return CV_HookSet(behaviors.getNumberOfAbilities, "ActorBehaviorServices.getNumberOfAbilities")
               ? behaviors.getNumberOfAbilities(behaviors.user)
               : 0;
}

// True guarantees an id that is not null on both paths, which lets callers build key names from it
// unchecked.
bool PlayerRules_GetAbility(int32_t index, PlayerAbilityInfo* info)
{
    if (info == nullptr)
    {
        return false;
    }
    if (s_rules.getAbility != nullptr)
    {
        return s_rules.getAbility(index, info, s_rules.user) && info->id != nullptr;
    }
    const ActorBehaviorServices& behaviors = Actors_GetBehaviorServices();
    BehaviorAbilityDefinition definition;
    // The order matters: definition.id means something only after the callback has filled the
    // struct.
    if (!CV_HookSet(behaviors.getAbility, "ActorBehaviorServices.getAbility") ||
        !behaviors.getAbility(index, &definition, behaviors.user) || definition.id == nullptr)
    {
        return false;
    }
    *info = PlayerAbilityInfo();
    info->id = definition.id;
    info->hidden = definition.hidden;
    info->numberOfActivations = definition.numberOfActivations;
    return true;
}

// With the player's own callback the result is passed on as it comes, without the id test of
// PlayerRules_GetAbility.
bool PlayerRules_FindAbility(const char* id, PlayerAbilityInfo* info)
{
    if (id == nullptr || info == nullptr)
    {
        return false;
    }
    if (s_rules.findAbility != nullptr)
    {
        return s_rules.findAbility(id, info, s_rules.user);
    }
    const ActorBehaviorServices& behaviors = Actors_GetBehaviorServices();
    BehaviorAbilityDefinition definition;
    if (!CV_HookSet(behaviors.findAbility, "ActorBehaviorServices.findAbility") ||
        !behaviors.findAbility(id, &definition, behaviors.user))
    {
        return false;
    }
    *info = PlayerAbilityInfo();
    // If the definition has no id, the caller's own pointer is stored, so info must not outlive
    // the string passed in.
    info->id = definition.id != nullptr ? definition.id : id;
    info->hidden = definition.hidden;
    info->numberOfActivations = definition.numberOfActivations;
    return true;
}

SOActor* PlayerRules_GetMechActor()
{
    return CV_HookSet(s_rules.getMechActor, "PlayerServices.getMechActor")
               ? s_rules.getMechActor(s_rules.user)
               : nullptr;
}

// An unset hook gives 0, which is below the minimum for mounting, so MountMech then refuses.
float PlayerRules_GetMechCharge()
{
    return CV_HookSet(s_rules.getMechCharge, "PlayerServices.getMechCharge")
               ? s_rules.getMechCharge(s_rules.user)
               : 0.0f;
}

float PlayerRules_GetMechChargeCapacity()
{
    return CV_HookSet(s_rules.getMechChargeCapacity, "PlayerServices.getMechChargeCapacity")
               ? s_rules.getMechChargeCapacity(s_rules.user)
               : 100.0f;
}

// Without the hook the new charge is dropped; no copy of it is kept here.
void PlayerRules_SetMechCharge(bool notify, float value)
{
    if (CV_HookSet(s_rules.setMechCharge, "PlayerServices.setMechCharge"))
    {
        s_rules.setMechCharge(notify, value, s_rules.user);
    }
}

void PlayerRules_UpdateHudLayout()
{
    if (CV_HookSet(s_rules.updateHudLayout, "PlayerServices.updateHudLayout"))
    {
        s_rules.updateHudLayout(s_rules.user);
    }
}

// x and y must not be null, as they are written unchecked. Zeroing them first gives (0, 0) when
// the callback is unset or writes nothing.
void PlayerInput_GetMoveDirection(int32_t player, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (CV_HookSet(s_input.getMoveDirection, "PlayerInputServices.getMoveDirection"))
    {
        s_input.getMoveDirection(player, x, y, s_input.user);
    }
}

bool PlayerInput_GetAimDirection(int32_t player, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    // Zeroed again on failure, because a callback may have written a partial direction before
    // returning false.
    if (!CV_HookSet(s_input.getAimDirection, "PlayerInputServices.getAimDirection") ||
        !s_input.getAimDirection(player, x, y, s_input.user))
    {
        *x = 0.0f;
        *y = 0.0f;
        return false;
    }
    return true;
}

// The result must be tested: (0, 0) is also a possible pointer position, so the coordinates alone
// do not show a failure.
bool PlayerInput_GetMouseAimPoint(int32_t player, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (!CV_HookSet(s_input.getMouseAimPoint, "PlayerInputServices.getMouseAimPoint") ||
        !s_input.getMouseAimPoint(player, x, y, s_input.user))
    {
        *x = 0.0f;
        *y = 0.0f;
        return false;
    }
    return true;
}

// Without a hook each player counts as a keyboard and mouse player.
int32_t PlayerInput_GetPlayerScheme(int32_t player)
{
    return CV_HookSet(s_input.getPlayerScheme, "PlayerInputServices.getPlayerScheme")
               ? s_input.getPlayerScheme(player, s_input.user)
               : PLAYER_SCHEME_KEYBOARD_MOUSE;
}

bool PlayerInput_IsActionPressed(int32_t player, int32_t action)
{
    return CV_HookSet(s_input.isActionPressed, "PlayerInputServices.isActionPressed") &&
           s_input.isActionPressed(player, action, s_input.user);
}

// The default input set leaves this callback unset, along with those of the three functions below.
// With it the two questions answer false, and dead zone and vibration calls have no effect.
bool PlayerInput_IsUsingVirtualControls()
{
    return CV_HookSet(s_input.isUsingVirtualControls, "PlayerInputServices.isUsingVirtualControls") &&
           s_input.isUsingVirtualControls(s_input.user);
}

bool PlayerInput_IsControlPressed(const char* control)
{
    return CV_HookSet(s_input.isControlPressed, "PlayerInputServices.isControlPressed") &&
           s_input.isControlPressed(control, s_input.user);
}

void PlayerInput_SetStickDeadZone(const char* stick, float value)
{
    if (CV_HookSet(s_input.setStickDeadZone, "PlayerInputServices.setStickDeadZone"))
    {
        s_input.setStickDeadZone(stick, value, s_input.user);
    }
}

void PlayerInput_Vibrate(int32_t player, int32_t mode, float strength, float seconds)
{
    if (CV_HookSet(s_input.vibrate, "PlayerInputServices.vibrate"))
    {
        s_input.vibrate(player, mode, strength, seconds, s_input.user);
    }
}
