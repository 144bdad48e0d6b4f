#include "actors/collision/ActorRulesHooks.h"

namespace
{
ActorRulesHooks s_hooks;
}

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
    s_hooks = hooks != nullptr ? *hooks : ActorRulesHooks();
}

const ActorRulesHooks& Actors_GetRulesHooks()
{
    return s_hooks;
}

const ModifierSet* ActorRules_GetGlobalModifiers()
{
    return s_hooks.getGlobalModifiers != nullptr ? s_hooks.getGlobalModifiers(s_hooks.user) : nullptr;
}

SOActor* ActorRules_GetPlayerActor(int index)
{
    return s_hooks.getPlayerActor != nullptr ? s_hooks.getPlayerActor(index, s_hooks.user) : nullptr;
}

int32_t ActorRules_GetMetaPerkLevel(const char* id)
{
    return s_hooks.getMetaPerkLevel != nullptr ? s_hooks.getMetaPerkLevel(id, s_hooks.user) : 0;
}

const ActorFriendGroup* ActorRules_GetEnemiesGroup()
{
    return s_hooks.getEnemiesGroup != nullptr ? s_hooks.getEnemiesGroup(s_hooks.user) : nullptr;
}

float ActorRules_GetMechSpeedBonus()
{
    return s_hooks.getMechSpeedBonus != nullptr ? s_hooks.getMechSpeedBonus(s_hooks.user) : 0.0f;
}
