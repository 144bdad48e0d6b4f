// Monster hazards: whirlwinds conjured under a target that drag and hurt fighters ("WhirlwindAttack",
// "Whirlwind"), actors that explode on contact, on death or on landing ("ExplodeOnContact", "ExplodeOnDeath",
// "Weight"), damage fields ("AreaDamage") and the tentacle's strike band and relocation ("TentacleAttack").
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "cv/Array.h"
#include "cv/String.h"
#include "world/StageObjectPool.h"

class ParticleEffect;

// What a clone of AIBehaviorWhirlwind copies besides the base's fields.
struct AIBehaviorWhirlwindState
{
    Array<ActorHandle> pulled;
    int32_t lastStepTime = 0;
};

class AIBehaviorWhirlwind : public AIBehaviorWithState<AIBehaviorWhirlwind, AIBehaviorWhirlwindState>
{
  public:
    AIBehaviorWhirlwind() : AIBehaviorWithState("Whirlwind", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Drags the victim towards the centre and hurts it near the centre; true while it is inside the pull.
    virtual bool ApplyPull(SOActor* whirlwind, SOActor* victim, float dt);
    virtual void StopPull();
};

// What a clone of AIBehaviorWhirlwindAttack copies besides the base's fields.
struct AIBehaviorWhirlwindAttackState
{
    // Seconds.
    float attackDuration = 0.8f;
    // Milliseconds.
    float attackInterval = 20000.0f;
    int32_t lastStart = 0;
    bool attacking = false;
};

class AIBehaviorWhirlwindAttack
    : public AIBehaviorWithState<AIBehaviorWhirlwindAttack, AIBehaviorWhirlwindAttackState>
{
  public:
    AIBehaviorWhirlwindAttack() : AIBehaviorWithState("WhirlwindAttack", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

// What a clone of AIBehaviorExplodeOnContact copies besides the base's fields.
struct AIBehaviorExplodeOnContactState
{
    bool triggered = false;
};

class AIBehaviorExplodeOnContact
    : public AIBehaviorWithState<AIBehaviorExplodeOnContact, AIBehaviorExplodeOnContactState>
{
  public:
    AIBehaviorExplodeOnContact() : AIBehaviorWithState("ExplodeOnContact", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override { triggered = false; }
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

// Shared by every actor of its type.
class AIBehaviorExplodeOnDeath : public AIBehaviorWithState<AIBehaviorExplodeOnDeath, AIBehaviorNoState>
{
  public:
    AIBehaviorExplodeOnDeath() : AIBehaviorWithState("ExplodeOnDeath", FLAG_MESSAGES) {}
    bool IsShareable() const override { return true; }
    void DeclareParameters() override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

// What a clone of AIBehaviorWeight copies besides the base's fields.
struct AIBehaviorWeightState
{
    bool landed = false;
};

class AIBehaviorWeight : public AIBehaviorWithState<AIBehaviorWeight, AIBehaviorWeightState>
{
  public:
    AIBehaviorWeight() : AIBehaviorWithState("Weight", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override { landed = false; }
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

// What a clone of AIBehaviorAreaDamage copies besides the base's fields.
struct AIBehaviorAreaDamageState
{
    float damagePerSecond = 0.0f;
    float circleRadius = 0.0f;
    float rectangleWidth = 0.0f;
    float rectangleHeight = 0.0f;
    String damageType;
    float damageEffectTimer = 0.0f;
    float damageEffectInterval = 0.5f;
    ParticleEffect* damageEffect = nullptr;
    ParticleEffect* ambientEffect = nullptr;
    float ambientInterval = 0.0f;
    float ambientTimer = 0.0f;
};

class AIBehaviorAreaDamage : public AIBehaviorWithState<AIBehaviorAreaDamage, AIBehaviorAreaDamageState>
{
  public:
    AIBehaviorAreaDamage() : AIBehaviorWithState("AreaDamage", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
};

// What a clone of AIBehaviorTentacleAttack copies besides the base's fields.
struct AIBehaviorTentacleAttackState
{
    int32_t nextAttack = 0;
    int32_t lastRelocation = 0;
    int32_t aimLock = 0;
    float lockedAngle = 0.0f;
    bool relocating = false;
    bool attacking = false;
    float damage = 0.0f;
    float damageRange = 0.0f;
    float width = 80.0f;
};

class AIBehaviorTentacleAttack
    : public AIBehaviorWithState<AIBehaviorTentacleAttack, AIBehaviorTentacleAttackState>
{
  public:
    AIBehaviorTentacleAttack() : AIBehaviorWithState("TentacleAttack", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Moves the tentacle near a random player; false when it stays.
    bool Relocate(SOActor* actor);
    void Strike(SOActor* actor);
};
