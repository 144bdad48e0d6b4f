// What the player logic, the player brain and the player behaviour ask of the layers above the actors: the
// game director and its level settings, the mech, music, supplies, perks and profile (rules), the ability
// scripts (scripting), the HUD (screens) and the local players' input. Those layers fill the tables at
// start-up; a member left null gives a neutral answer and the step that needs it is skipped.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"

class SOActor;
class Stage;
class ParticleSystem;
struct ExplosionParameters;
struct cv_bitmap_t;

namespace actors
{
class Player;
}

// One ability script as the player needs it.
struct PlayerAbilityInfo
{
    // Owned by the ability manager.
    const char* id = nullptr;
    bool hidden = false;
    int32_t numberOfActivations = 0;
};

// A perk, powerup or elite definition as the player needs it.
struct PlayerPerkInfo
{
    // Seconds.
    float duration = 0.0f;
    bool epic = false;
    cv_bitmap_t* icon = nullptr;
};

// One ring band drawn as equal arcs with gaps between them (the ring renderer's arcs).
struct PlayerRingArcs
{
    int32_t radius = 0;
    int32_t bandWidth = 0;
    // ARGB.
    uint32_t colour = 0;
    int32_t arcs = 1;
    bool depthTest = false;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float depth = 0.0f;
    float startAngle = 0.0f;
    float sweep = 0.0f;
    float gap = 0.0f;
    cv_bitmap_t* bitmap = nullptr;
};

enum PlayerPerkCategory : int32_t
{
    PLAYER_PERK_CATEGORY_PERKS = 0,
    PLAYER_PERK_CATEGORY_POWERUPS = 1,
    PLAYER_PERK_CATEGORY_ELITE = 2,
};

struct PlayerServices
{
    // Level settings of the game director.
    bool (*areAbilitiesDisabled)(void* user) = nullptr;
    bool (*isTeleportDisabled)(void* user) = nullptr;
    bool (*isMechDisabled)(void* user) = nullptr;
    bool (*hasLevelEnded)(void* user) = nullptr;
    // 1 = survival.
    int32_t (*getGameMode)(void* user) = nullptr;
    bool (*isBatteryLevel)(void* user) = nullptr;
    // Players of the game and the actors' link to them.
    int32_t (*getNumberOfPlayers)(void* user) = nullptr;
    actors::Player* (*findPlayerByActor)(SOActor* actor, void* user) = nullptr;
    // The "ENERGY" collectibles gathered and not yet spent.
    int32_t (*getEnergyCount)(void* user) = nullptr;
    // Records that a player has teleported.
    void (*setPlayerTeleported)(void* user) = nullptr;

    // Perk definitions by category; false when none has the id.
    bool (*findPerk)(const char* id, int32_t category, PlayerPerkInfo* info, void* user) = nullptr;
    // Meta perks and unlocks of the active profile (the levels come through ActorRulesHooks).
    bool (*isMetaPerkActive)(const char* id, void* user) = nullptr;
    bool (*isUnlocked)(const char* id, void* user) = nullptr;

    // Ability scripts in the ability manager's order.
    int32_t (*getNumberOfAbilities)(void* user) = nullptr;
    bool (*getAbility)(int32_t index, PlayerAbilityInfo* info, void* user) = nullptr;
    bool (*findAbility)(const char* id, PlayerAbilityInfo* info, void* user) = nullptr;

    // The mech.
    SOActor* (*getMechActor)(void* user) = nullptr;
    float (*getMechCharge)(void* user) = nullptr;
    float (*getMechChargeCapacity)(void* user) = nullptr;
    // Clamped to 0 .. capacity; with notify, reaching 30 from below shows the mech hint.
    void (*setMechCharge)(bool notify, float value, void* user) = nullptr;
    bool (*mechHasRider)(void* user) = nullptr;
    // Binds the mech to the player (it sends the mech "initialize_player").
    void (*setMechRider)(int32_t playerIndex, bool music, void* user) = nullptr;
    // Marks the mech empty.
    void (*releaseMechRider)(void* user) = nullptr;
    // Drains the charge while ridden; false when it is used up.
    bool (*updateMech)(float dt, void* user) = nullptr;

    void (*playMusicCategory)(const char* category, void* user) = nullptr;
    void (*dropSupplies)(int32_t count, void* user) = nullptr;
    void (*addImpactToEnemies)(SOActor* source, float radius, void* user) = nullptr;
    void (*updatePlayerRegeneration)(SOActor* actor, float dt, void* user) = nullptr;
    // ExplosionManager::CreateExplosion of the running level.
    void (*createExplosion)(SOActor* owner, const Vector3& position, const ExplosionParameters* parameters,
                            void* user) = nullptr;

    // The HUD.
    void (*updateHudLayout)(void* user) = nullptr;
    // The perk icon flying from the top centre to the player's HUD point.
    void (*addPerkIcon)(int32_t playerIndex, cv_bitmap_t* icon, float seconds, void* user) = nullptr;
    // True when it drew.
    bool (*drawReloadRing)(SOActor* actor, void* hud, void* user) = nullptr;
    void (*drawAimCursor)(SOActor* actor, void* hud, void* user) = nullptr;
    void (*drawAbilityCharges)(SOActor* actor, void* hud, void* user) = nullptr;
    // Draws a ring band; null draws nothing.
    void (*drawRingArcs)(const PlayerRingArcs* arcs, void* user) = nullptr;
    // The level's camera distance (1500 when null).
    float (*getCameraDistance)(void* user) = nullptr;
    // The screen manager's one-second cycle phase, 0 .. 1.
    float (*getScreenCyclePhase)(void* user) = nullptr;

    // The stage: a preview stage (no mech landing blast) and its shared particle system.
    bool (*isPreviewStage)(Stage* stage, void* user) = nullptr;
    ParticleSystem* (*getStageParticles)(Stage* stage, void* user) = nullptr;
    // Whether a circle at the point is free of static solid obstacles, actors with the excluded tag aside;
    // null: IsPointFreeOfObstacles.
    bool (*isPointFreeOfObstacles)(Stage* stage, const Vector3& point, uint32_t excludedTag, float radius,
                                   void* user) = nullptr;
    // Whether the actor (a player's) may stand at the point; null: IsTeleportDestinationValid.
    bool (*isTeleportDestinationValid)(SOActor* actor, float x, float y, void* user) = nullptr;

    void* user = nullptr;
};

// Input actions by number.
enum PlayerAction : int32_t
{
    PLAYER_ACTION_FIRE = 0,
    PLAYER_ACTION_ABILITY = 1,
    PLAYER_ACTION_RELOAD = 2,
    PLAYER_ACTION_LEVEL_UP = 3,
    PLAYER_ACTION_USE = 4,
    PLAYER_ACTION_TELEPORT = 5,
};

enum PlayerScheme : int32_t
{
    PLAYER_SCHEME_GAMEPAD = 1,
    PLAYER_SCHEME_TOUCH = 2,
    PLAYER_SCHEME_KEYBOARD_MOUSE = 4,
};

// The local players' input (the input manager and the virtual touch controls).
struct PlayerInputServices
{
    // Length at most 1.
    void (*getMoveDirection)(int32_t player, float* x, float* y, void* user) = nullptr;
    // True while the player actively aims; (0, 0) otherwise.
    bool (*getAimDirection)(int32_t player, float* x, float* y, void* user) = nullptr;
    // The cursor in screen coordinates while the mouse is the player's last used input.
    bool (*getMouseAimPoint)(int32_t player, float* x, float* y, void* user) = nullptr;
    // PlayerScheme; keyboard and mouse when missing.
    int32_t (*getPlayerScheme)(int32_t player, void* user) = nullptr;
    bool (*isActionPressed)(int32_t player, int32_t action, void* user) = nullptr;
    bool (*isUsingVirtualControls)(void* user) = nullptr;
    bool (*isControlPressed)(const char* control, void* user) = nullptr;
    void (*setStickDeadZone)(const char* stick, float value, void* user) = nullptr;
    // Player 4 means every active player.
    void (*vibrate)(int32_t player, int32_t mode, float strength, float seconds, void* user) = nullptr;
    void* user = nullptr;
};

// Copy the table; null restores the neutral one.
void Actors_SetPlayerServices(const PlayerServices* services);
const PlayerServices& Actors_GetPlayerServices();
void Actors_SetPlayerInputServices(const PlayerInputServices* services);
const PlayerInputServices& Actors_GetPlayerInputServices();

// Neutral answers for missing members.
bool PlayerRules_AreAbilitiesDisabled();
bool PlayerRules_IsTeleportDisabled();
bool PlayerRules_IsMechDisabled();
bool PlayerRules_HasLevelEnded();
int32_t PlayerRules_GetGameMode();
bool PlayerRules_IsBatteryLevel();
int32_t PlayerRules_GetNumberOfPlayers();
actors::Player* PlayerRules_FindPlayerByActor(SOActor* actor);
int32_t PlayerRules_GetEnergyCount();
bool PlayerRules_FindPerk(const char* id, int32_t category, PlayerPerkInfo* info);
int32_t PlayerRules_GetNumberOfAbilities();
bool PlayerRules_GetAbility(int32_t index, PlayerAbilityInfo* info);
bool PlayerRules_FindAbility(const char* id, PlayerAbilityInfo* info);
SOActor* PlayerRules_GetMechActor();
float PlayerRules_GetMechCharge();
float PlayerRules_GetMechChargeCapacity();
void PlayerRules_SetMechCharge(bool notify, float value);
void PlayerRules_UpdateHudLayout();

void PlayerInput_GetMoveDirection(int32_t player, float* x, float* y);
bool PlayerInput_GetAimDirection(int32_t player, float* x, float* y);
bool PlayerInput_GetMouseAimPoint(int32_t player, float* x, float* y);
int32_t PlayerInput_GetPlayerScheme(int32_t player);
bool PlayerInput_IsActionPressed(int32_t player, int32_t action);
bool PlayerInput_IsUsingVirtualControls();
bool PlayerInput_IsControlPressed(const char* control);
void PlayerInput_SetStickDeadZone(const char* stick, float value);
void PlayerInput_Vibrate(int32_t player, int32_t mode, float strength, float seconds);

// Until the input manager fills the input table: player 0 on keyboard and mouse (W A S D to move, the
// mouse to aim, left button fire, right button ability, R reload, E use, space teleport, Q level-up) and
// players 1 to 3 on gamepads 0 to 2, read from the engine's key and axis state. Installed only over an
// empty table.
void Actors_InstallDefaultPlayerInput();
// The stick dead zone the default input applies (a fraction of the stick's range).
constexpr float kDefaultPlayerStickDeadZone = 0.25f;
