// Three small behaviours that act on a timer: a turret spraying projectiles two ways while it spins
// ("SpinnerProjectile"), the ranged-attack decision of a monster ("ShooterAttack") and a spawner of actors
// at the actor's position ("SpawnOnTimer").
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "actors/weapons/ProjectileLauncher.h"

class ActorType;

// What a clone of AIBehaviorSpinnerProjectile copies besides the base's fields.
struct AIBehaviorSpinnerProjectileState
{
    int32_t lastShotTime = 0;
    ActorType* projectileType = nullptr;
    float shootingInterval = 0.1f;
    float rps = 1.0f;
    // Radians; grows without wrapping.
    float spinAngle = 0.0f;
};

class AIBehaviorSpinnerProjectile
    : public AIBehaviorWithState<AIBehaviorSpinnerProjectile, AIBehaviorSpinnerProjectileState>
{
  public:
    AIBehaviorSpinnerProjectile() : AIBehaviorWithState("SpinnerProjectile", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;

    // Each object has a launcher of its own: Clone does not copy it.
    ProjectileLauncher launcher;
};

// What a clone of AIBehaviorShooterAttack copies besides the base's fields.
struct AIBehaviorShooterAttackState
{
    // Milliseconds.
    int32_t attackInterval = 2000;
    int32_t lastAttackTime = 0;
    float preferredRange = 300.0f;
    bool attacking = false;
    bool hasLineOfSight = false;
    bool reloading = false;
};

class AIBehaviorShooterAttack
    : public AIBehaviorWithState<AIBehaviorShooterAttack, AIBehaviorShooterAttackState>
{
  public:
    AIBehaviorShooterAttack() : AIBehaviorWithState("ShooterAttack", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // A live target in sight, within 45 degrees of the aim and the preferred range, and no reload.
    bool CanShoot(SOActor* actor) const;
};

// What a clone of AIBehaviorSpawnOnTimer copies besides the base's fields.
struct AIBehaviorSpawnOnTimerState
{
    int32_t lastSpawnTime = 0;
    float spawnInterval = 5.0f;
    ActorType* actorType = nullptr;
};

class AIBehaviorSpawnOnTimer : public AIBehaviorWithState<AIBehaviorSpawnOnTimer, AIBehaviorSpawnOnTimerState>
{
  public:
    AIBehaviorSpawnOnTimer() : AIBehaviorWithState("SpawnOnTimer", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    // Reads the parameters: they are the clone's own by then.
    void Reset() override;
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};
