// The brain that runs an actor type's behaviour list: every frame the enabled behaviours update and the
// steering ones add their wish to the actor's input; facing and acceleration let an actor that sees its
// target turn to it before it runs; contact damage, grenades on creatures and the "dealt_damage" report.
#pragma once

#include <cstdint>

#include "actors/brains/GameActorAI.h"
#include "cv/String.h"

class ActorAIBehavioral : public GameActorAI
{
  public:
    explicit ActorAIBehavioral(const char* name = "Behavioral");
    ~ActorAIBehavioral() override;

    bool IsShareable() const override { return false; }
    // Name, parameters, switch, spawn time, lifetime, auras and the fields below.
    ActorAI* Clone() const override;
    void Reset() override;
    // The GameActorAI start, every behaviour's OnGameStart (enabled or not), then the actor is set awake.
    void OnGameStart(SOActor* actor) override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    void UpdateFacing(SOActor* actor, ActorInput* input, float dt) override;
    Vector3 ComputeAcceleration(SOActor* actor, const ActorInput* input) override;
    void OnCollision(SOActor* actor, ActorContact* contact) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
    void OnDealtDamage(ActorDamage* damage) override;
    bool IsAlwaysActive() const override { return true; }
    void DrawHUD(SOActor* actor, ActorHUDContext* context) override { (void)actor, (void)context; }

    // The behavioural think without the GameActorAI part: movement zeroed, behaviours run and summed,
    // the sum clamped to length 1, the usable tooltip.
    void RunBehaviors(SOActor* actor, ActorInput* input, float dt);
    // The collision damage a mover at that speed takes: (speed - limit) x 10 / limit with
    // limit = max(1.1 x max move speed, 100), times the multiplier; 0 at or below the limit.
    static float ComputeCollisionDamage(float speed, float maxMoveSpeed, float multiplier);
    // 1 - sin(t x pi/2), t = min(|angle off| / (2 pi / 3), 1).
    static float ComputeFacingAccelerationFactor(float angleOff);
    // One facing step: toward the goal by at most turn speed x dt x (1 + |difference| x 2 / pi).
    static float TurnTowards(float current, float goal, float turnSpeed, float dt);
    // The contact rules applied to a contact record (both brains of a contact run them).
    static void ApplyContactRules(ActorContact* contact);

    // Copies what Clone copies into a clone of a subclass.
    void CopyBehavioralStateTo(ActorAIBehavioral* clone) const;

    // The angle the actor last decided to face.
    float desired_angle = 0.0f;
    // Stage milliseconds of the last hit reaction animation (the monster brain's).
    int32_t last_hit_reaction_time = 0;
    String last_hit_animation;
};

// The base of a behavioural brain class whose own fields are gathered in State: its Clone copies what the
// behavioural brain's copies, then the whole State, so a field added to State is cloned with no further
// code.
template <typename Derived, typename State>
class ActorAIBehavioralWithState : public ActorAIBehavioral, public State
{
  public:
    using ActorAIBehavioral::ActorAIBehavioral;
    ActorAI* Clone() const override
    {
        Derived* clone = new Derived(name.CStr());
        CopyBehavioralStateTo(clone);
        static_cast<State&>(*clone) = static_cast<const State&>(*this);
        return clone;
    }
};
