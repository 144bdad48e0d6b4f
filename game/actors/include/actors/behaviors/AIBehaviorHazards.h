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

class AIBehaviorWhirlwind : public AIBehavior
{
  public:
    AIBehaviorWhirlwind() : AIBehavior("Whirlwind", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Drags the victim towards the centre and hurts it near the centre; true while it is inside the pull.
    virtual bool ApplyPull(SOActor* whirlwind, SOActor* victim, float dt);
    virtual void StopPull();

    Array<ActorHandle> pulled;
    int32_t lastStepTime = 0;
};

class AIBehaviorWhirlwindAttack : public AIBehavior
{
  public:
    AIBehaviorWhirlwindAttack() : AIBehavior("WhirlwindAttack", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Seconds.
    float attackDuration = 0.8f;
    // Milliseconds.
    float attackInterval = 20000.0f;
    int32_t lastStart = 0;
    bool attacking = false;
};

class AIBehaviorExplodeOnContact : public AIBehavior
{
  public:
    AIBehaviorExplodeOnContact() : AIBehavior("ExplodeOnContact", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override { triggered = false; }
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    bool triggered = false;
};

// Shared by every actor of its type.
class AIBehaviorExplodeOnDeath : public AIBehavior
{
  public:
    AIBehaviorExplodeOnDeath() : AIBehavior("ExplodeOnDeath", FLAG_MESSAGES) {}
    bool IsShareable() const override { return true; }
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

class AIBehaviorWeight : public AIBehavior
{
  public:
    AIBehaviorWeight() : AIBehavior("Weight", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override { landed = false; }
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    bool landed = false;
};

class AIBehaviorAreaDamage : public AIBehavior
{
  public:
    AIBehaviorAreaDamage() : AIBehavior("AreaDamage", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;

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

class AIBehaviorTentacleAttack : public AIBehavior
{
  public:
    AIBehaviorTentacleAttack() : AIBehavior("TentacleAttack", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Moves the tentacle near a random player; false when it stays.
    bool Relocate(SOActor* actor);
    void Strike(SOActor* actor);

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
