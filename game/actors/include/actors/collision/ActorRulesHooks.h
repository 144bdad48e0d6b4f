// What the actors ask of the game rules and the scripts, which sit in later layers: the game-wide
// modifiers, the players, meta perks, the ENEMIES group, perk activation and perk script calls. The rules
// layer fills the table at start-up; until then every answer is neutral.
#pragma once

#include <cstdint>

class ActorFriendGroup;
class ModifierSet;
class PerkDefinition;
class SOActor;

// One argument of a perk script call.
struct ActorScriptArgument
{
    enum Kind : int32_t
    {
        INTEGER = 0,
        FLOAT = 1,
        // An array of three floats.
        VECTOR = 2,
    };
    Kind kind = INTEGER;
    int32_t integer = 0;
    float number = 0.0f;
    float vector[3] = {0.0f, 0.0f, 0.0f};

    static ActorScriptArgument Integer(int32_t value);
    static ActorScriptArgument Float(float value);
    static ActorScriptArgument Vector(float x, float y, float z);
};

struct ActorRulesHooks
{
    // The game-wide modifier set; null when none.
    const ModifierSet* (*getGlobalModifiers)(void* user) = nullptr;
    // The actor of player #index (on foot), null when none.
    SOActor* (*getPlayerActor)(int index, void* user) = nullptr;
    // The active profile's level of a meta perk, 0 when missing.
    int32_t (*getMetaPerkLevel)(const char* id, void* user) = nullptr;
    // The game director's friend value of the group "ENEMIES"; null when unknown.
    const ActorFriendGroup* (*getEnemiesGroup)(void* user) = nullptr;
    // The first player's speed bonus of the mech (x 100 is added to its max move speed).
    float (*getMechSpeedBonus)(void* user) = nullptr;
    // Runs the perk script's "OnActivated" / "OnDeactivated" and mounts or removes its prop.
    void (*activatePerk)(PerkDefinition* definition, SOActor* actor, void* user) = nullptr;
    void (*deactivatePerk)(PerkDefinition* definition, SOActor* actor, void* user) = nullptr;
    // Whether the script machine's root table holds a function of that name.
    bool (*scriptFunctionExists)(void* machine, const char* name, void* user) = nullptr;
    // Calls it; failures are reported by the script side.
    void (*callScriptFunction)(void* machine, const char* name, const ActorScriptArgument* arguments,
                               int count, void* user) = nullptr;
    void* user = nullptr;
};

// Copies the table; null restores the neutral one.
void Actors_SetRulesHooks(const ActorRulesHooks* hooks);
const ActorRulesHooks& Actors_GetRulesHooks();

// Neutral answers when a hook is missing.
const ModifierSet* ActorRules_GetGlobalModifiers();
SOActor* ActorRules_GetPlayerActor(int index);
int32_t ActorRules_GetMetaPerkLevel(const char* id);
const ActorFriendGroup* ActorRules_GetEnemiesGroup();
float ActorRules_GetMechSpeedBonus();
