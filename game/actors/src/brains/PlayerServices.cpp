#include "actors/brains/PlayerServices.h"

#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"

namespace
{
PlayerServices s_rules;
PlayerInputServices s_input;
} // namespace

void Actors_SetPlayerServices(const PlayerServices* services)
{
    s_rules = services != nullptr ? *services : PlayerServices();
}

const PlayerServices& Actors_GetPlayerServices()
{
    return s_rules;
}

void Actors_SetPlayerInputServices(const PlayerInputServices* services)
{
    s_input = services != nullptr ? *services : PlayerInputServices();
}

const PlayerInputServices& Actors_GetPlayerInputServices()
{
    return s_input;
}

bool PlayerRules_AreAbilitiesDisabled()
{
    return s_rules.areAbilitiesDisabled != nullptr && s_rules.areAbilitiesDisabled(s_rules.user);
}

bool PlayerRules_IsTeleportDisabled()
{
    return s_rules.isTeleportDisabled != nullptr && s_rules.isTeleportDisabled(s_rules.user);
}

bool PlayerRules_IsMechDisabled()
{
    return s_rules.isMechDisabled != nullptr && s_rules.isMechDisabled(s_rules.user);
}

bool PlayerRules_HasLevelEnded()
{
    return s_rules.hasLevelEnded != nullptr && s_rules.hasLevelEnded(s_rules.user);
}

int32_t PlayerRules_GetGameMode()
{
    return s_rules.getGameMode != nullptr ? s_rules.getGameMode(s_rules.user) : 0;
}

bool PlayerRules_IsBatteryLevel()
{
    return s_rules.isBatteryLevel != nullptr && s_rules.isBatteryLevel(s_rules.user);
}

int32_t PlayerRules_GetNumberOfPlayers()
{
    if (s_rules.getNumberOfPlayers != nullptr)
    {
        return s_rules.getNumberOfPlayers(s_rules.user);
    }
    return ActorRules_GetNumberOfPlayers();
}

actors::Player* PlayerRules_FindPlayerByActor(SOActor* actor)
{
    return s_rules.findPlayerByActor != nullptr ? s_rules.findPlayerByActor(actor, s_rules.user) : nullptr;
}

int32_t PlayerRules_GetEnergyCount()
{
    return s_rules.getEnergyCount != nullptr ? s_rules.getEnergyCount(s_rules.user) : 0;
}

const char* PlayerRules_GetProfileValue(const char* array, const char* node, const char* key)
{
    if (s_rules.getProfileValue != nullptr)
    {
        return s_rules.getProfileValue(array, node, key, s_rules.user);
    }
    return ActorRules_GetProfileValue(array, node, key);
}

void PlayerRules_SetProfileValue(const char* array, const char* node, const char* key, const char* value)
{
    if (s_rules.setProfileValue != nullptr)
    {
        s_rules.setProfileValue(array, node, key, value, s_rules.user);
    }
}

bool PlayerRules_GetProfileFlag(const char* array, const char* node, const char* key)
{
    const char* text = PlayerRules_GetProfileValue(array, node, key);
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}

bool PlayerRules_FindPerk(const char* id, int32_t category, PlayerPerkInfo* info)
{
    PlayerPerkInfo unused;
    PlayerPerkInfo* out = info != nullptr ? info : &unused;
    if (id == nullptr)
    {
        return false;
    }
    if (s_rules.findPerk != nullptr)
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
    out->duration = definition->duration;
    return true;
}

// Without the player's own ability members, the ability manager as the ability behaviour reaches it.
int32_t PlayerRules_GetNumberOfAbilities()
{
    if (s_rules.getNumberOfAbilities != nullptr)
    {
        return s_rules.getNumberOfAbilities(s_rules.user);
    }
    const ActorBehaviorServices& behaviors = Actors_GetBehaviorServices();
    return behaviors.getNumberOfAbilities != nullptr ? behaviors.getNumberOfAbilities(behaviors.user) : 0;
}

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
    if (behaviors.getAbility == nullptr || !behaviors.getAbility(index, &definition, behaviors.user) ||
        definition.id == nullptr)
    {
        return false;
    }
    *info = PlayerAbilityInfo();
    info->id = definition.id;
    info->hidden = definition.hidden;
    info->numberOfActivations = definition.numberOfActivations;
    return true;
}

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
    if (behaviors.findAbility == nullptr || !behaviors.findAbility(id, &definition, behaviors.user))
    {
        return false;
    }
    *info = PlayerAbilityInfo();
    info->id = definition.id != nullptr ? definition.id : id;
    info->hidden = definition.hidden;
    info->numberOfActivations = definition.numberOfActivations;
    return true;
}

SOActor* PlayerRules_GetMechActor()
{
    return s_rules.getMechActor != nullptr ? s_rules.getMechActor(s_rules.user) : nullptr;
}

float PlayerRules_GetMechCharge()
{
    return s_rules.getMechCharge != nullptr ? s_rules.getMechCharge(s_rules.user) : 0.0f;
}

float PlayerRules_GetMechChargeCapacity()
{
    return s_rules.getMechChargeCapacity != nullptr ? s_rules.getMechChargeCapacity(s_rules.user) : 100.0f;
}

void PlayerRules_SetMechCharge(bool notify, float value)
{
    if (s_rules.setMechCharge != nullptr)
    {
        s_rules.setMechCharge(notify, value, s_rules.user);
    }
}

void PlayerRules_UpdateHudLayout()
{
    if (s_rules.updateHudLayout != nullptr)
    {
        s_rules.updateHudLayout(s_rules.user);
    }
}

void PlayerInput_GetMoveDirection(int32_t player, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (s_input.getMoveDirection != nullptr)
    {
        s_input.getMoveDirection(player, x, y, s_input.user);
    }
}

bool PlayerInput_GetAimDirection(int32_t player, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (s_input.getAimDirection == nullptr || !s_input.getAimDirection(player, x, y, s_input.user))
    {
        *x = 0.0f;
        *y = 0.0f;
        return false;
    }
    return true;
}

bool PlayerInput_GetMouseAimPoint(int32_t player, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (s_input.getMouseAimPoint == nullptr || !s_input.getMouseAimPoint(player, x, y, s_input.user))
    {
        *x = 0.0f;
        *y = 0.0f;
        return false;
    }
    return true;
}

int32_t PlayerInput_GetPlayerScheme(int32_t player)
{
    return s_input.getPlayerScheme != nullptr ? s_input.getPlayerScheme(player, s_input.user)
                                              : PLAYER_SCHEME_KEYBOARD_MOUSE;
}

bool PlayerInput_IsActionPressed(int32_t player, int32_t action)
{
    return s_input.isActionPressed != nullptr && s_input.isActionPressed(player, action, s_input.user);
}

bool PlayerInput_IsUsingVirtualControls()
{
    return s_input.isUsingVirtualControls != nullptr && s_input.isUsingVirtualControls(s_input.user);
}

bool PlayerInput_IsControlPressed(const char* control)
{
    return s_input.isControlPressed != nullptr && s_input.isControlPressed(control, s_input.user);
}

void PlayerInput_SetStickDeadZone(const char* stick, float value)
{
    if (s_input.setStickDeadZone != nullptr)
    {
        s_input.setStickDeadZone(stick, value, s_input.user);
    }
}

void PlayerInput_Vibrate(int32_t player, int32_t mode, float strength, float seconds)
{
    if (s_input.vibrate != nullptr)
    {
        s_input.vibrate(player, mode, strength, seconds, s_input.user);
    }
}
