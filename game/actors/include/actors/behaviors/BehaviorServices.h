// What the spawners, statues, pick-ups, collectors and abilities ask of the layers above the actors: the
// spawn budget and the game mode (rules), the HUD's flying icons, tooltips and tutorials (screens), the play
// log (tools) and the ability scripts (scripting). Those layers fill the table at start-up; a member left
// null gives a neutral answer and the step that needs it is skipped.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"

class ExplosionManager;
class SOActor;
class StageObject;
struct cv_bitmap_t;

// An icon that flies from a screen point to a HUD anchor; on arrival the HUD sends the command word (0:
// none) to the actor, or to the game listener when the actor is gone.
struct BehaviorFlyingIcon
{
    SOActor* actor = nullptr;
    uint16_t command = 0;
    // Screen coordinates.
    float startX = 0.0f;
    float startY = 0.0f;
    // "mech_button", "crystal_helper", "battery_helper", "top_centre", "player_%d_weapon" and the like.
    const char* anchor = nullptr;
    // The HUD drops an icon without a bitmap.
    cv_bitmap_t* bitmap = nullptr;
    float duration = 0.7f;
    float startScale = 1.0f;
    float endScale = 1.0f;
    // An icon without actor or command (Hud::AddFlyingIconSimple).
    bool simple = false;
};

// An ability definition's fields as the ability behaviour needs them.
struct BehaviorAbilityDefinition
{
    // Owned by the ability manager.
    const char* id = nullptr;
    float activationCost = 0.0f;
    float costPerSecond = 0.0f;
    int32_t activationsBeforeCooldown = 0;
    float cooldownTime = 0.0f;
    // Sound name; null or empty for none.
    const char* activationSound = nullptr;
    cv_bitmap_t* icon = nullptr;
    // What the player record needs of it: a hidden ability is never handed out at random, and each use
    // spends one of the activations it starts with.
    bool hidden = false;
    int32_t numberOfActivations = 0;
};

struct ActorBehaviorServices
{
    // The spawn budget. Null addSpawner: the spawner asks the game listener with "register_spawner".
    void (*addSpawner)(SOActor* spawner, void* user) = nullptr;
    void (*releaseSpawns)(int32_t count, bool shooter, void* user) = nullptr;
    // SpawnQuota::Reserve: the places granted (0 when null).
    int32_t (*reserveSpawns)(int32_t count, bool shooter, void* user) = nullptr;
    // GameDirector::GetNumberOfLivingEnemies (0 when null).
    int32_t (*getNumberOfLivingEnemies)(void* user) = nullptr;
    // Null: yes.
    bool (*canSpawnEnemies)(void* user) = nullptr;
    // MetaGame's active difficulty (0 when null) and its difficulty step.
    int32_t (*getActiveDifficulty)(void* user) = nullptr;
    void (*raiseDifficultyStep)(void* user) = nullptr;
    // WavesMode::AddPulseSummoningWave of the running game mode.
    void (*addPulseSummoningWave)(float power, float seconds, void* user) = nullptr;
    // The statues: the time (stage ms) of a final stage, and one more completed statue.
    void (*recordStatueFinalStage)(uint32_t time, void* user) = nullptr;
    void (*countCompletedStatue)(void* user) = nullptr;
    // The running level's explosion manager; null when no level runs.
    ExplosionManager* (*getExplosionManager)(void* user) = nullptr;
    // LootManager::DropPerkPickup.
    void (*dropPerkPickup)(bool exact, const Vector3& position, void* user) = nullptr;

    // Pick-ups.
    void (*onItemCollected)(SOActor* collector, SOActor* pickup, int32_t type, void* user) = nullptr;
    void (*removeOutdatedWeaponPickups)(void* user) = nullptr;
    void (*countSupplyCollected)(SOActor* pickup, void* user) = nullptr;
    void (*setLevelCompleted)(void* user) = nullptr;
    // The level's crystal count +1 with the counter shown; the director's energy (battery) count +1.
    void (*addCrystal)(void* user) = nullptr;
    void (*addEnergyPoint)(void* user) = nullptr;
    // The director's energy (battery) count lowered by the points spent on a time scope.
    void (*spendEnergyPoints)(int32_t count, void* user) = nullptr;
    // Hud::ShowMessage with the default font.
    void (*showHudMessage)(const char* text, int32_t kind, float r, float g, float b, float a, float seconds,
                           void* user) = nullptr;
    void (*addFlyingIcon)(const BehaviorFlyingIcon* icon, void* user) = nullptr;
    // Pushes "TutorialOverlay" with the message "TUTORIAL" = kind and the 4 s time dilation of that name.
    void (*showTutorial)(const char* kind, const char* dilationName, void* user) = nullptr;
    void (*addTooltip)(StageObject* object, const char* text, int32_t flags, float scale,
                       void* user) = nullptr;
    void (*removeTooltip)(StageObject* object, void* user) = nullptr;
    void (*addPlayEvent)(const char* text, void* user) = nullptr;
    // The "name" of a perk definition's metadata; null when missing.
    const char* (*getPerkName)(const char* id, void* user) = nullptr;
    // A bitmap by name (the graphics sub-table); null when missing.
    cv_bitmap_t* (*getBitmap)(const char* name, void* user) = nullptr;

    // The ability manager and ability scripts. Instances are opaque to the actors.
    int32_t (*getNumberOfAbilities)(void* user) = nullptr;
    bool (*getAbility)(int32_t index, BehaviorAbilityDefinition* out, void* user) = nullptr;
    bool (*findAbility)(const char* id, BehaviorAbilityDefinition* out, void* user) = nullptr;
    // Null when the id names no definition or "OnInitialize" fails.
    void* (*createAbilityInstance)(SOActor* actor, const char* id, void* user) = nullptr;
    void (*destroyAbilityInstance)(void* instance, void* user) = nullptr;
    void (*updateAbilityInstance)(void* instance, float dt, void* user) = nullptr;
    bool (*isAbilityInstanceFinished)(void* instance, void* user) = nullptr;
    void (*abilityTriggerDown)(void* instance, void* user) = nullptr;
    void (*abilityTriggerUp)(void* instance, void* user) = nullptr;

    void* user = nullptr;
};

// Copies the table; null restores the neutral one.
void Actors_SetBehaviorServices(const ActorBehaviorServices* services);
const ActorBehaviorServices& Actors_GetBehaviorServices();

// Neutral answers for missing members.
bool BehaviorRules_CanSpawnEnemies();
int32_t BehaviorRules_GetActiveDifficulty();
cv_bitmap_t* BehaviorRules_GetBitmap(const char* name);
bool BehaviorRules_FindAbility(const char* id, BehaviorAbilityDefinition* out);
void BehaviorRules_AddFlyingIcon(const BehaviorFlyingIcon& icon);
void BehaviorRules_AddPlayEvent(const char* text);
// The localisation table's text, the text itself when it has none.
const char* BehaviorRules_Translate(const char* text);
