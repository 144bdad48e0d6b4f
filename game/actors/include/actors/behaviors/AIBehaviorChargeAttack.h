// The timing of monsters' special attacks through stage messages: the crouch-and-rush charge, the sweep that
// turns away from the target and then across it while the ranged weapon fires, and the beamer's fixed
// fire-and-pause rhythm with its matching of reload starts and ends.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"

// What a clone of AIBehaviorChargeAttack copies besides the base's fields.
struct AIBehaviorChargeAttackState
{
    int32_t next_charge_time = 0;
    // A crouch-and-charge sequence runs.
    bool busy = false;
    // Crouched, not yet launched: damage or a lost sight aborts.
    bool armed = false;
    bool line_of_sight = false;
    float damage = 0.0f;
    float charge_minimum_range = 0.0f;
    float charge_maximum_range = 0.0f;
};

class AIBehaviorChargeAttack : public AIBehaviorWithState<AIBehaviorChargeAttack, AIBehaviorChargeAttackState>
{
  public:
    AIBehaviorChargeAttack();
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    static constexpr float kChargeSpeed = 800.0f;
};

// What a clone of AIBehaviorSweepAttack copies besides the base's fields.
struct AIBehaviorSweepAttackState
{
    bool sweeping = false;
    bool engaged = false;
    bool line_of_sight = false;
    float direction = 1.0f;
    float attack_interval = 1.0f;
    float max_duration = 2.0f;
    float max_distance = 300.0f;
    float sweep_speed = 1.0f;
    int32_t last_change_time = 0;
};

class AIBehaviorSweepAttack : public AIBehaviorWithState<AIBehaviorSweepAttack, AIBehaviorSweepAttackState>
{
  public:
    AIBehaviorSweepAttack();
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

// What a clone of AIBehaviorBeamerAttack copies besides the base's fields.
struct AIBehaviorBeamerAttackState
{
    float attack_duration = 0.8f;
    float attack_interval = 2.0f;
    bool cycle_scheduled = false;
};

class AIBehaviorBeamerAttack : public AIBehaviorWithState<AIBehaviorBeamerAttack, AIBehaviorBeamerAttackState>
{
  public:
    AIBehaviorBeamerAttack();
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};
