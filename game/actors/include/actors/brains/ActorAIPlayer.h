// The brain "Player" of the actors a human steers (the hero and the mech the hero rides): the link to the
// game's player, instant facing, the rings around the player, the teleport arrows, the damage flash and the
// rainbow flicker, the mech's rules while ridden, and the report of the player's death. Its behaviours
// ("Player" and the weapons) supply the movement; "PlayerClone" and "PlayerAutoCoop" are its variants.
#pragma once

#include <cstdint>

#include "actors/brains/AIAction.h"
#include "actors/brains/ActorAIBehavioral.h"
#include "actors/brains/CircularIndicator.h"
#include "cv/Array.h"
#include "world/StageObjectPool.h"

struct cv_bitmap_t;
class AIBehavior;

namespace actors
{
class Player;
}

// One teleport arrow as the HUD draws it.
struct TeleportArrow
{
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
    float pulse = 0.0f;
    bool ready = false;
    // Alphas of the tinted and the white pass.
    float tintAlpha = 0.0f;
    float whiteAlpha = 0.0f;
};

class ActorAIPlayer : public ActorAIBehavioral
{
  public:
    explicit ActorAIPlayer(const char* name = "Player");
    ~ActorAIPlayer() override;

    ActorAI* Clone() const override;
    void Reset() override;
    void OnGameStart(SOActor* actor) override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    void UpdateFacing(SOActor* actor, ActorInput* input, float dt) override;
    Vector3 ComputeAcceleration(SOActor* actor, const ActorInput* input) override;
    void OnCollision(SOActor* actor, ActorContact* contact) override;
    void OnStartDying(SOActor* actor) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
    void OnDealtDamage(ActorDamage* damage) override;
    void DrawHUD(SOActor* actor, ActorHUDContext* context) override;

    // Copies the player fields into a clone of a subclass.
    void CopyPlayerStateTo(ActorAIPlayer* clone) const;

    // The flash level at the stage time now: 50 down to 0 over 200 ms after the last damage, else 0.
    static float ComputeFlashLevel(int32_t lastDamageTime, int32_t now);
    // The arrows of up to 8 teleport charges around (x, y) at the angle; base is 60 for a mech, 40 otherwise,
    // arrowWidth the arrow bitmap's width; t the engine time in milliseconds. Returns the count.
    static int ComputeTeleportArrows(float maxCharges, float cooldownRatio, float x, float y, float angle,
                                     float base, int32_t arrowWidth, uint32_t t, TeleportArrow* arrows);

    actors::Player* player = nullptr;
    CircularIndicator healthRing;
    CircularIndicator mechChargeRing;
    CircularIndicator shieldRing;
    int32_t playerIndex = -1;
    Array<ActorHandle> dashHits;
    int32_t lastDamageTime = 0;
    float teleportArrowAngle = 0.0f;
    int32_t mechArmorLevel = 0;

  private:
    void SetRingColours();
    cv_bitmap_t* arrowBitmap = nullptr;
};

// The player's only action: it never finishes, and a dying player is not left tinted.
class PlayerDefaultAction : public MageAIAction
{
  public:
    void Update(SOActor* actor, ActorInput* input, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

// Copies of the hero fighting on the player's side: the behaviours move and shoot; the brain turns the aim
// toward the target it sees and starts facing a random direction.
class ActorAIPlayerClone : public ActorAIBehavioral
{
  public:
    explicit ActorAIPlayerClone(const char* name = "PlayerClone") : ActorAIBehavioral(name) {}
    ActorAI* Clone() const override;
    // Only a random aim and body angle: none of the behavioural start runs for a clone.
    void OnGameStart(SOActor* actor) override;
    void UpdateFacing(SOActor* actor, ActorInput* input, float dt) override;
};

// The automatic player's simulated input for one slot (the diagnostics layer's), reached through hooks; the
// state object is opaque here.
struct PlayerAutoInputServices
{
    void* (*create)(void* user) = nullptr;
    void (*destroy)(void* state, void* user) = nullptr;
    void* (*clone)(const void* state, void* user) = nullptr;
    // Clears targets and timers and stores the player index (-1: none) and a time seed.
    void (*reset)(void* state, int32_t playerIndex, void* user) = nullptr;
    // Presses the slot's simulated keys and axes for this frame.
    void (*update)(void* state, SOActor* actor, float dt, void* user) = nullptr;
    void (*clearPendingPoints)(void* state, void* user) = nullptr;
    void* user = nullptr;
};
void Actors_SetPlayerAutoInputServices(const PlayerAutoInputServices* services);
const PlayerAutoInputServices& Actors_GetPlayerAutoInputServices();

// A co-op slot the game plays by itself: the simulated input presses the slot's keys before each think, so
// the ordinary player behaviour reads them like a human's.
class ActorAIPlayerAutoCoop : public ActorAIPlayer
{
  public:
    explicit ActorAIPlayerAutoCoop(const char* name = "PlayerAutoCoop");
    ~ActorAIPlayerAutoCoop() override;
    ActorAI* Clone() const override;
    void Reset() override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // The player index the simulation was last reset with.
    int32_t autoInputPlayerIndex = -1;
    void* autoInput = nullptr;
};
