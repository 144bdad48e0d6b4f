// The plainest chaser: pulls its actor straight toward the first player's actor (the mech while that player
// rides it), with no behaviours, paths or sight tests; it keeps the game brain's messages and perks.
#pragma once

#include "actors/brains/GameActorAI.h"

class ActorAISimpleChasePlayer : public GameActorAI
{
  public:
    explicit ActorAISimpleChasePlayer(const char* name = "SimpleChasePlayer");

    bool IsShareable() const override { return false; }
    ActorAI* Clone() const override;
    // Only sets the actor awake: no difficulty perk, no pathfinding update.
    void OnGameStart(SOActor* actor) override;
    // The movement becomes the unnormalised offset to the player's actor; without one it is left alone.
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    bool IsAlwaysActive() const override { return true; }
    // The ActorAI facing and acceleration, not the game brain's.
    void UpdateFacing(SOActor* actor, ActorInput* input, float dt) override
    {
        ActorAI::UpdateFacing(actor, input, dt);
    }
    Vector3 ComputeAcceleration(SOActor* actor, const ActorInput* input) override
    {
        return ActorAI::ComputeAcceleration(actor, input);
    }
};
