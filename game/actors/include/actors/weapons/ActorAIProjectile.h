// The brains of thrown things: "Projectile" flies bullets, bolts and rockets over their range, keeps them in
// a height band, turns them along their flight, records the bends of their trail, bounces them off walls and
// props and lets them pierce; "Bullet" and "Grenade" are the framework's simpler range and fuse brains.
#pragma once

#include <cstdint>

#include "actors/brains/ActorAIBehavioral.h"
#include "world/StageObjectPool.h"

class KeyValueBoolean;
class KeyValueInteger;
class KeyValueSound;

// Appends a message holding only the command word to the actor's own queue; the actor handles it at its
// next message processing (right after its brain's think in the same stage update).
void Actors_QueueCommand(SOActor* actor, uint16_t command);

// What a clone of ActorAIProjectile copies besides the behavioural brain's fields.
struct ActorAIProjectileState
{
    static constexpr int kMaxPierced = 5;

    KeyValueInteger* maxBounces = nullptr;
    int32_t bounce_count = 0;
    KeyValueSound* bounceSound = nullptr;
    float last_target_hit_points = 0.0f;
    float travelled_distance = 0.0f;
    KeyValueBoolean* pierce = nullptr;
    KeyValueBoolean* reduce = nullptr;
    // Oldest first.
    ActorHandle pierced_actors[kMaxPierced];
    int32_t piercedCount = 0;
};

class ActorAIProjectile : public ActorAIBehavioralWithState<ActorAIProjectile, ActorAIProjectileState>
{
  public:
    explicit ActorAIProjectile(const char* name = "Projectile") : ActorAIBehavioralWithState(name) {}

    // The effect emitter and the key values bound for the projectile's life.
    void OnBirth(SOActor* actor) override;
    // Behaviours, range and the height band.
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    // The trail's bends, for the projectile renderers.
    bool PreMove(SOActor* actor, float* dt) override;
    // Turns toward the flight at up to 10 radians per second.
    void UpdateFacing(SOActor* actor, ActorInput* input, float dt) override;
    // The plain brain's acceleration, not the behavioural one.
    Vector3 ComputeAcceleration(SOActor* actor, const ActorInput* input) override;
    // Piercing: true flies on.
    bool OnHitTarget(SOActor* actor, SOActor* target) override;
    // Passing through pierced actors and bouncing off non-combatants.
    void OnCollision(SOActor* actor, ActorContact* contact) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // The facing rule shared with the beam: the next angle toward the velocity's direction.
    static float TurnTowardsFlight(float current, const Vector3& velocity, float dt);
    // v - 2 (v . n) n laid into the horizontal plane with its length kept.
    static Vector3 ReflectHorizontal(const Vector3& velocity, const Vector3& normal);
    bool HasPierced(const SOActor* actor) const;
};

// Flies until it has covered its range in a straight line from where it was placed.
class ActorAIBullet : public ActorAI
{
  public:
    explicit ActorAIBullet(const char* name = "Bullet") : ActorAI(name) {}
    ActorAI* Clone() const override;
    void SetupActor(SOActor* actor, float initialScale) override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    // "self_destruct" kills; every other word is ignored.
    void OnMessage(SOActor* actor, const StageMessage& message) override;
};

// Falls under gravity and ends after a fuse of 4 seconds of the actor's own time.
class ActorAIGrenade : public ActorAI
{
  public:
    static constexpr float kFuseSeconds = 4.0f;

    explicit ActorAIGrenade(const char* name = "Grenade") : ActorAI(name) {}
    ActorAI* Clone() const override;
    void SetupActor(SOActor* actor, float initialScale) override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // The fuse timer lives with the actor (the brain is shared by every grenade of a type).
    static float GetFuseTime(const SOActor* actor);
};
