// What the actors ask of the game rules and the scripts, which sit in later layers: the game-wide
// modifiers, the players, meta perks, the ENEMIES group, perk activation and perk script calls. The rules
// layer fills the table at start-up; until then every answer is neutral.
#pragma once

#include <cstdint>

class ActorFriendGroup;
class ActorType;
class ModifierSet;
class PerkDefinition;
class SOActor;
struct ProjectileShot;

// One argument of a perk script call.
struct ActorDamage;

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
    // The weapon's root owner's perks change a copy of a shot (bounces, fire and frost types, extra and
    // backward projectiles) / a new projectile (piercing, on-hit perks, damage, speed).
    void (*applyPerksToShot)(SOActor* weapon, ProjectileShot* shot, void* user) = nullptr;
    void (*applyPerksToProjectile)(SOActor* projectile, void* user) = nullptr;

    // The brains' questions.
    // The number of human players of the game.
    int (*getNumberOfPlayers)(void* user) = nullptr;
    // Player #index's actor, the mech instead while the player rides it; null when none.
    SOActor* (*getPlayerActiveActor)(int index, void* user) = nullptr;
    // The index of the player whose own or mech actor it is, -1 when none.
    int (*getPlayerIndexOfActor)(SOActor* actor, void* user) = nullptr;
    // PerkManager::FindPerk: category 0 perks, 1 powerups, 2 elite monsters; null when missing.
    PerkDefinition* (*findPerk)(const char* id, int category, void* user) = nullptr;
    // PerkManager::AddPerk: the manager takes the definition (category 0).
    void (*addPerk)(PerkDefinition* definition, void* user) = nullptr;
    // Dodge, resistance, shield and on-hit perks; may lower the amount.
    void (*modifyIncomingDamage)(ActorDamage* damage, void* user) = nullptr;
    // Player::SetWeapon / Player::SetAbility of the player the actor belongs to; nothing for others.
    void (*setPlayerWeapon)(SOActor* actor, ActorType* weapon, void* user) = nullptr;
    void (*setPlayerAbility)(SOActor* actor, const char* ability, void* user) = nullptr;
    // The level's collected-battery count.
    int (*getCollectedBatteryCount)(void* user) = nullptr;
    // TooltipManager::AddTooltip and SetVisible for a usable actor.
    void (*showTooltip)(SOActor* actor, const char* text, int kind, float scale, void* user) = nullptr;
    // Hud::DrawActorMarkers and Hud::DrawActorHealthBar (the HUD object as the HUD pass hands it).
    void (*drawActorMarkers)(void* hud, SOActor* actor, uint32_t flags, void* user) = nullptr;
    void (*drawActorHealthBar)(void* hud, SOActor* actor, void* user) = nullptr;
    // CameraManager::AddCamShake of the running level.
    void (*addCameraShake)(float amplitude, float frequency, float duration, void* user) = nullptr;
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
int ActorRules_GetNumberOfPlayers();
SOActor* ActorRules_GetPlayerActiveActor(int index);
int ActorRules_GetPlayerIndexOfActor(SOActor* actor);
PerkDefinition* ActorRules_FindPerk(const char* id, int category);
// Without the hook the definition is deleted (nobody would own it).
void ActorRules_AddPerk(PerkDefinition* definition);
void ActorRules_ModifyIncomingDamage(ActorDamage* damage);
void ActorRules_AddCameraShake(float amplitude, float frequency, float duration);
// Nothing changes while the hooks are missing.
void ActorRules_ApplyPerksToShot(SOActor* weapon, ProjectileShot* shot);
void ActorRules_ApplyPerksToProjectile(SOActor* projectile);
