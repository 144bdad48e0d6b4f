// Close-range attacks of monsters: the timed melee strike on a cone in front of the attacker, the breaker
// that smashes walls while no real path leads to its target, and the swing that hurts what stands in front
// of a fast-turning actor. All deal MELEE damage.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "world/StageObjectPool.h"

// What a clone of AIBehaviorMeleeAttack copies besides the base's fields.
struct AIBehaviorMeleeAttackState
{
    int32_t last_attack_time = 0;
    bool attacking = false;
    float damage = 0.0f;
    float damage_range = 0.0f;
    float damage_angle = 0.0f;
};

class AIBehaviorMeleeAttack : public AIBehaviorWithState<AIBehaviorMeleeAttack, AIBehaviorMeleeAttackState>
{
  public:
    AIBehaviorMeleeAttack();
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // The hit: every hostile actor in range, in the cone and in sight takes the damage.
    void DealHit(SOActor* actor);
    // |a| / 2 < cone, a being the wrapped angle between the facing and the direction to the point.
    static bool IsInCone(float facing, float dx, float dy, float coneAngle);
};

// What a clone of AIBehaviorBreaker copies besides the base's fields.
struct AIBehaviorBreakerState
{
    // True while the chase still finds a real path: the breaker idles.
    bool has_real_path = true;
    float start_delay = 0.0f;
    ActorHandle last_wall;
    int32_t last_damage_time = 0;
};

class AIBehaviorBreaker : public AIBehaviorWithState<AIBehaviorBreaker, AIBehaviorBreakerState>
{
  public:
    AIBehaviorBreaker();
    bool IsShareable() const override { return false; }
    void Reset() override;
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    void Strike(SOActor* actor, SOActor* wall, float amount);

    // Live values of the parameter store, read at every use.
    KeyValueFloat* radius = nullptr;
    KeyValueFloat* damage_per_second = nullptr;
};

// What a clone of AIBehaviorSwing copies besides the base's fields.
struct AIBehaviorSwingState
{
    float last_angle = 0.0f;
};

class AIBehaviorSwing : public AIBehaviorWithState<AIBehaviorSwing, AIBehaviorSwingState>
{
  public:
    AIBehaviorSwing();
    bool IsShareable() const override { return false; }
    void Reset() override;
    AIBehavior* Clone() const override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;

    KeyValueFloat* radius = nullptr;
    KeyValueFloat* damage_per_second = nullptr;
};
