// The behaviour "Player": one local player's input turned into the hero's (or the ridden mech's) movement,
// aim point and button messages, and the relays that link the actor to its player and re-arm firing
// around reloads.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"

class KeyValueFloat;

namespace actors
{
class Player;
}

// What a clone of AIBehaviorPlayer copies besides the base's fields.
struct AIBehaviorPlayerState
{
    float lastAimDirection[2] = {0.0f, 0.0f};
    actors::Player* player = nullptr;
    bool weaponLockLatch = false;
    bool teleportLatch = false;
    bool useLatch = false;
    bool fireLatch = false;
    bool abilityLatch = false;
    bool levelUpLatch = false;
    KeyValueFloat* teleportAngleValue = nullptr;
    int32_t lastAimTime = 0;
    int32_t lastTargetResetTime = 0;
};

class AIBehaviorPlayer : public AIBehaviorWithState<AIBehaviorPlayer, AIBehaviorPlayerState>
{
  public:
    explicit AIBehaviorPlayer(const char* name = "Player")
        : AIBehaviorWithState(name, FLAG_STEERING | FLAG_MESSAGES)
    {
    }

    bool IsShareable() const override { return false; }
    void Reset() override;
    void OnGameStart(SOActor* actor) override;
    Vector3 GetSteering(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

  private:
    void UpdateAim(SOActor* actor, int32_t now);
    void UpdateButtons(SOActor* actor);
};
