// A healer that mends the friendly creatures around it at a fixed interval ("AreaHeal"), and fragments thrown
// in one random direction when an actor starts dying ("FragmentsOnDeath").
#pragma once

#include "actors/core/AIBehavior.h"

class ParticleEffect;

// What a clone of AIBehaviorAreaHeal copies besides the base's fields.
struct AIBehaviorAreaHealState
{
    // Seconds.
    float healInterval = 1.0f;
    float healPerSecond = 0.0f;
    float circleRadius = 0.0f;
    float rectangleWidth = 0.0f;
    float rectangleHeight = 0.0f;
    float healEffectInterval = 0.0f;
    float emitInterval = 0.0f;
    ParticleEffect* healEffect = nullptr;
    ParticleEffect* effect = nullptr;
    // Seconds since the last heal.
    float timer = 0.0f;
};

class AIBehaviorAreaHeal : public AIBehaviorWithState<AIBehaviorAreaHeal, AIBehaviorAreaHealState>
{
  public:
    AIBehaviorAreaHeal() : AIBehaviorWithState("AreaHeal", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
};

// Shared by every actor of its type.
class AIBehaviorFragmentsOnDeath : public AIBehaviorWithState<AIBehaviorFragmentsOnDeath, AIBehaviorNoState>
{
  public:
    AIBehaviorFragmentsOnDeath() : AIBehaviorWithState("FragmentsOnDeath", FLAG_MESSAGES) {}
    bool IsShareable() const override { return true; }
    void DeclareParameters() override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // minimum + rand() mod (maximum - minimum + 1); a maximum below the minimum throws the minimum.
    static int32_t ComputeCount(int32_t minimum, int32_t maximum);
};
