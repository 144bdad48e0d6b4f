// The level's time scopes: three nested parts turning at different speeds, a ready animation while the
// players hold four energy points, and activation by "use", which spends them, spins the scope up with an
// effect and a recurring woosh, counts the scope and gives the user the "speed" powerup.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "cv/Array.h"

class ParticleEffect;

// What a clone of AIBehaviorTimescope copies besides the base's fields.
struct AIBehaviorTimescopeState
{
    Array<int32_t> partBones;
    Array<float> partAngles;
    float partSpeeds[3] = {0.0f, 0.0f, 0.0f};
    ParticleEffect* centreEffect = nullptr;
    float effectTimer = 0.0f;
    float soundTimer = 0.0f;
    float spinSpeed = 0.0f;
    float spinAcceleration = 0.0f;
};

class AIBehaviorTimescope : public AIBehaviorWithState<AIBehaviorTimescope, AIBehaviorTimescopeState>
{
  public:
    AIBehaviorTimescope() : AIBehaviorWithState("TimeScope", FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // Reduced modulo a turn in 65536 steps, then moved into -pi .. pi.
    static float WrapPartAngle(float angle);
};
