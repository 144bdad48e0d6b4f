// What the stage's frame (sub-stepped actor passes, the object pass, births, deaths, damage) and actor motion
// need of the actor layer: a view of an actor's frame state and the brain, renderer and listener calls made
// with the actor layer's own types. The actor layer installs its implementation at start-up; the default
// answers "not an actor", so that the stage runs its other objects alone.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"
#include "world/StageObject.h"
#include "world/StageObjectPool.h"

class Stage;

// Built by Stage::DealDamage, offered to the game's listener and the target's brain, kept as the target's
// last damage.
struct DamageRecord
{
    int32_t time = 0;
    int32_t type = 0;
    float amount = 0.0f;
    ActorHandle target;
    ActorHandle source;
};

// One contact of a move, handed to both brains. A hook that clears resolve cancels the resolution.
struct StageContact
{
    StageObject* actor = nullptr;
    StageObject* other = nullptr;
    Vector3 movement;
    Vector3 movement2;
    bool resolve = true;
    int32_t reserved = 0;
    Vector3 point;
    Vector3 normal;
};

// Pointers into one actor's frame state; every field is set for an actor.
struct StageActorState
{
    int32_t* lifeState = nullptr;
    float* stateProgress = nullptr;
    // The actor's seconds counter.
    float* seconds = nullptr;
    Vector3* velocity = nullptr;
    Vector3* moveInput = nullptr;
    StageObjectTransform* previousTransform = nullptr;
    uint32_t* flags = nullptr;
    float* hitPoints = nullptr;
    float* maxHitPoints = nullptr;
    float* mass = nullptr;
    float* restitution = nullptr;
    float* damage = nullptr;
    uint32_t* awakeFlags = nullptr;
    int32_t* awakeUntil = nullptr;
    uint16_t* deathCommand = nullptr;
    int32_t* deathTime = nullptr;
    bool* sunk = nullptr;
    StageObjectHandle* owner = nullptr;
    ActorHandle* damageRedirect = nullptr;
};

enum StageActorLifeState : int32_t
{
    STAGE_ACTOR_NEWBORN = 0,
    STAGE_ACTOR_LIVING = 1,
    STAGE_ACTOR_DYING = 2,
};

// Actor flag bits the frame and motion read.
enum StageActorFrameFlag : uint32_t
{
    STAGE_ACTOR_FLAG_STATIC = 1u << 0,
    STAGE_ACTOR_FLAG_SOLID = 1u << 2,
    STAGE_ACTOR_FLAG_PROJECTILE = 1u << 4,
    STAGE_ACTOR_FLAG_COLLIDE_AGAINST_STATIC_EDGES = 1u << 7,
    STAGE_ACTOR_FLAG_INDESTRUCTIBLE = 1u << 9,
    STAGE_ACTOR_FLAG_STAYS_ON_GROUND = 1u << 15,
    STAGE_ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS = 1u << 17,
};

class StageActorFrameServices
{
  public:
    virtual ~StageActorFrameServices() = default;

    // False for objects that are not actors bound to a type.
    virtual bool GetState(StageObject*, StageActorState*) { return false; }

    // Brain calls (ActorAI).
    virtual bool IsAlwaysActive(StageObject*) { return false; }
    virtual void Think(StageObject*, float) {}
    virtual void ProcessMessages(StageObject*) {}
    virtual void UpdateAnimations(StageObject*, float) {}
    // Before a frame: poses an actor the last frame did not draw, as its drawing would have.
    virtual void PoseIfUndrawn(StageObject*) {}
    virtual void OnBirth(StageObject*) {}
    virtual void PreMove(StageObject*, float*) {}
    virtual void UpdateFacing(StageObject*, float) {}
    virtual Vector3 ComputeAcceleration(StageObject*) { return Vector3(); }
    // Keeps a copy as the actor's last damage (before the listener and the brain see it).
    virtual void SetLastDamage(StageObject*, const DamageRecord&) {}
    virtual void OnDealtDamage(StageObject*, DamageRecord*) {}
    virtual void OnGroundCollision(StageObject*, const Vector3&) {}
    virtual void OnCollision(StageObject*, StageContact*) {}
    // Whether the actor blocks the other (ActorAI::CollidesWith of the first).
    virtual bool CollidesWith(StageObject*, StageObject*) { return true; }
    // The target's OnHit with the projectile; then the projectile's OnHitTarget (false: it dies).
    virtual void OnHit(StageObject*, StageObject*, StageContact*) {}
    virtual bool OnHitTarget(StageObject*, StageObject*) { return false; }
    // The game listener's ShouldActorsCollide.
    virtual bool ShouldActorsCollide(StageObject*, StageObject*) { return true; }
    // Soft separation of two non-static actors.
    virtual void PushApart(StageObject*, StageObject*) {}
    // The physics-material response of a contact, when both have a material.
    virtual void OnMaterialContact(StageObject*, StageObject*, const StageContact&) {}

    // Death: the kill as the actor layer runs it (dying state, "death_start", OnStartDying, the listener's
    // OnActorKilled, effect and animation), and the finished death that deletes the actor.
    virtual void Kill(StageObject*) {}
    virtual void FinishDeath(StageObject*) {}
    // A playing "DEATH" animation: false when none; else its played time and length.
    virtual bool GetDeathAnimation(StageObject*, float* played, float* length)
    {
        (void)played, (void)length;
        return false;
    }
    virtual bool IsDeathFinished(StageObject*) { return true; }
    virtual void SetSinking(StageObject*, bool) {}

    // The collider of a static candidate pushes a circle (in the candidate's frame) out: the push vector
    // in that frame.
    virtual bool PushOutCircle(StageObject*, const Vector3&, float, Vector3*) { return false; }
};

StageActorFrameServices* GetStageActorFrameServices();
// Null restores the default.
void SetStageActorFrameServices(StageActorFrameServices* services);

// The stage's longest actor sub-step (seconds) and the grace before an unseen actor sleeps (milliseconds).
constexpr float kStageMaximumSubStep = 1.0f / 30.0f;
// The most sub-steps one frame runs (two seconds of stage time).
constexpr int kStageMaximumSubStepsPerFrame = 60;
constexpr int32_t kStageSleepGraceMilliseconds = 4000;

// Positional sound: full volume within 0.6 reference widths of the listener, silent from 1.2; the pan is the
// x offset in reference widths, clamped to +-0.9 and halved.
float StagePositionalVolume(float distance, float referenceWidth, float volume);
float StagePositionalPan(float offsetX, float referenceWidth);
