// A monster that burrows from time to time on crowded stages and comes back up with a second monster of its
// type beside it; the cycle is a chain of messages to its own actor.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"

// What a clone of AIBehaviorDig copies besides the base's fields.
struct AIBehaviorDigState
{
    int32_t nextDigTime = 0;
    bool digging = false;
    // Milliseconds.
    int32_t hidingTime = 0;
    int32_t digInterval = 0;
    // The two places booked for the copy are still held.
    bool reserved = false;
};

class AIBehaviorDig : public AIBehaviorWithState<AIBehaviorDig, AIBehaviorDigState>
{
  public:
    AIBehaviorDig() : AIBehaviorWithState("Dig", FLAG_STEERING | FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

  private:
    void ReleaseReservation();
};
