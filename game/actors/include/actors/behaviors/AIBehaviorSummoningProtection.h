// A freshly summoned monster is invulnerable for a short time: the tag SUMMONING_PROTECTION and the flag
// INDESTRUCTIBLE from game start until its age passes "protection_length".
#pragma once

#include "actors/core/AIBehavior.h"

// What a clone of AIBehaviorSummoningProtection copies besides the base's fields.
struct AIBehaviorSummoningProtectionState
{
    // Seconds of the actor's age.
    float length = 0.75f;
};

class AIBehaviorSummoningProtection
    : public AIBehaviorWithState<AIBehaviorSummoningProtection, AIBehaviorSummoningProtectionState>
{
  public:
    AIBehaviorSummoningProtection() : AIBehaviorWithState("SummoningProtection", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
};
