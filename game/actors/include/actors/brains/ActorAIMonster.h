// The monsters' brain: a behavioural brain whose action stack switches between chasing (the "ChaseTarget"
// and "Flanking" behaviours move the monster) and attacking (the monster stands still), that stops steering
// itself while a charge, a dig or a sweep runs, reacts to hits and turns toward a target it sees.
#pragma once

#include <cstdint>

#include "actors/brains/ActorAIBehavioral.h"
#include "cv/Array.h"
#include "cv/Color.h"
#include "world/StageObjectPool.h"

// What a clone of ActorAIMonster copies besides the behavioural brain's fields.
struct ActorAIMonsterState
{
    // Creatures already hit by the current charge.
    Array<ActorHandle> charge_hits;
    bool charging = false;
    bool sweeping = false;
    bool digging = false;
    bool follows_starting_path = false;
    // Set by a charge's end or a hit until the next think: a "charge_start" then starts nothing.
    bool charge_blocked = false;
    bool requires_line_of_sight_to_turn = true;
};

class ActorAIMonster : public ActorAIBehavioralWithState<ActorAIMonster, ActorAIMonsterState>
{
  public:
    class ChaseAction : public MageAIAction
    {
      public:
        void Update(SOActor* actor, ActorInput* input, float dt) override;
        void OnMessage(SOActor* actor, const StageMessage& message) override;
        void OnEnter(SOActor* actor) override;
        void OnResume(SOActor* actor) override;

        bool attack_just_ended = false;
    };

    class AttackAction : public MageAIAction
    {
      public:
        void Update(SOActor* actor, ActorInput* input, float dt) override;
        void OnMessage(SOActor* actor, const StageMessage& message) override;
        void OnEnter(SOActor* actor) override;
    };

    explicit ActorAIMonster(const char* name = "Monster");
    ~ActorAIMonster() override;

    void OnRegistered() override;
    void OnGameStart(SOActor* actor) override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    void UpdateFacing(SOActor* actor, ActorInput* input, float dt) override;
    Vector3 ComputeAcceleration(SOActor* actor, const ActorInput* input) override;
    void OnCollision(SOActor* actor, ActorContact* contact) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
    void DrawHUD(SOActor* actor, ActorHUDContext* context) override;

    // The additive tint for a "color_frost" multiplier.
    static Color ComputeFrostTint(float frostMultiplier);

  private:
    void ReactToHit(SOActor* actor, const StageMessage& message);
    // GetModifierMultiplier("color_frost", actor, true), the actor's own share read again only when the sum
    // of the perks behind it changed: a lookup by name for each monster each frame.
    float GetFrostMultiplier(SOActor* actor);

    // The own share as read at that revision of the brain's perks (0 and 0 before any: the sum is empty).
    uint32_t frostRevision = 0;
    float ownFrost = 0.0f;
};
