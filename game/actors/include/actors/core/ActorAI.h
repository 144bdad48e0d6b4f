// The base of the actors' brains, the trivial brain "Null" and the registry of brain prototypes by name.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValueStore.h"
#include "cv/String.h"
#include "cv/Vector3.h"

#include "actors/core/ActorRecords.h"

class SOActor;
class ActorType;
struct StageMessage;

class ActorAI
{
  public:
    explicit ActorAI(const char* name);
    virtual ~ActorAI();
    ActorAI(const ActorAI&) = delete;
    ActorAI& operator=(const ActorAI&) = delete;

    // True: one object serves every actor of a type; false: each actor gets a clone followed by Reset.
    virtual bool IsShareable() const { return true; }
    // A new object of the class with the same name, a copy of the parameters and its own fields.
    virtual ActorAI* Clone() const = 0;
    // Once per prototype at framework start, after every registration.
    virtual void OnRegistered() {}
    virtual void Reset() {}
    // While the engine assets load: nothing any kind needs yet.
    virtual void Preload() {}
    virtual void OnActorTypeLoaded(ActorType* type) { (void)type; }
    virtual void SetupActor(SOActor* actor, float initialScale) { (void)actor, (void)initialScale; }
    // Called on the type's object even when the actor had a clone.
    virtual void OnActorReleased(SOActor* actor) { (void)actor; }
    virtual void OnStageLoaded(SOActor* actor) { (void)actor; }
    virtual void OnGameStart(SOActor* actor) { (void)actor; }
    virtual void OnBirth(SOActor* actor) { (void)actor; }
    virtual void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
    {
        (void)actor, (void)input, (void)dt, (void)timeScale;
    }
    virtual bool PreMove(SOActor* actor, float* dt)
    {
        (void)actor, (void)dt;
        return false;
    }
    // Turns toward the input direction (ComputeFacing) once the actor's angle and turn speed are at hand.
    virtual void UpdateFacing(SOActor* actor, ActorInput* input, float dt);
    // Input times move acceleration, plus gravity, minus dampening (ComputeBaseAcceleration).
    virtual Vector3 ComputeAcceleration(SOActor* actor, const ActorInput* input);
    virtual void OnHit(SOActor* actor, SOActor* hitter, const ActorContact* contact)
    {
        (void)actor, (void)hitter, (void)contact;
    }
    // False: the projectile dies.
    virtual bool OnHitTarget(SOActor* actor, SOActor* target)
    {
        (void)actor, (void)target;
        return false;
    }
    virtual void OnGroundCollision(SOActor* actor, const ActorContact* contact)
    {
        (void)actor, (void)contact;
    }
    virtual void OnCollision(SOActor* actor, ActorContact* contact) { (void)actor, (void)contact; }
    // True: the actor blocks the other.
    virtual bool CollidesWith(SOActor* actor, SOActor* other)
    {
        (void)actor, (void)other;
        return true;
    }
    virtual void OnStartDying(SOActor* actor) { (void)actor; }
    virtual bool OnDeath(SOActor* actor)
    {
        (void)actor;
        return false;
    }
    // "self_destruct" kills the actor; "death_slide_body_underground" starts the sinking death.
    virtual void OnMessage(SOActor* actor, const StageMessage& message);
    // Zeroes an amount below the target's minimum damage threshold (ApplyMinimumDamageThreshold).
    virtual void OnDealtDamage(ActorDamage* damage);
    virtual bool HasLineOfSight(SOActor* actor, SOActor* target, uint32_t flags);
    virtual bool IsAlwaysActive() const { return false; }
    virtual void DrawHUD(SOActor* actor, ActorHUDContext* context) { (void)actor, (void)context; }

    // Steering away from friends (of the actor's friend group, within its friend avoidance radius plus half
    // its horizontal radius) and from STATIC actors; sums, not normalised. The ignored actor is skipped.
    static Vector3 ComputeFriendAvoidance(SOActor* actor, SOActor* ignored);
    static Vector3 ComputeStaticAvoidance(SOActor* actor, SOActor* ignored);

    // The pure rules of the base operations, for the actor code and the brains that reuse them.
    // The angle after one facing step toward the input (x, y): unchanged for an input of length 0.01 or
    // less; the step is turn speed x dt x the distance between the two unit directions.
    static float ComputeFacing(float currentAngle, float inputX, float inputY, float turnSpeed, float dt);
    static Vector3 ComputeBaseAcceleration(const Vector3& input, float moveAcceleration,
                                           bool affectedByGravity, const Vector3& gravity,
                                           float gravityMultiplier, float dampening, const Vector3& velocity);
    // The amount, or 0 when it is below the threshold.
    static float ApplyMinimumDamageThreshold(float amount, float threshold);

    // The registration name that actor type files give in AI_PARAMETERS "ai".
    String name;
    // Filled from the type's AI_PARAMETERS nodes and written back to them.
    KeyValueStore parameters;

  protected:
    // Copies the name and the parameters into a clone.
    void CopyBaseTo(ActorAI* clone) const;
};

class ActorAINull : public ActorAI
{
  public:
    explicit ActorAINull(const char* name = "Null") : ActorAI(name) {}
    ActorAI* Clone() const override;
};

// Prototypes in registration order; owns them.
class ActorAIRegistry
{
  public:
    ActorAIRegistry() = default;
    ~ActorAIRegistry();
    ActorAIRegistry(const ActorAIRegistry&) = delete;
    ActorAIRegistry& operator=(const ActorAIRegistry&) = delete;

    static ActorAIRegistry& Global();

    // Takes ownership; null is ignored.
    void Register(ActorAI* prototype);
    // The first prototype of that name (exact); null silently for null, with a report for an unknown name.
    ActorAI* Find(const char* name) const;
    // Whether a prototype of that name is registered (no report).
    bool Has(const char* name) const;
    // The first registered prototype ("Null" after framework start), null when empty.
    ActorAI* GetDefault() const { return prototypes.count > 0 ? prototypes[0] : nullptr; }
    int GetCount() const { return prototypes.count; }
    ActorAI* GetByIndex(int index) const;
    // Framework start, after every registration: OnRegistered then Reset on each prototype.
    void InitializePrototypes();
    // Destroys every prototype (framework shutdown).
    void Clear();

  private:
    Array<ActorAI*> prototypes;
};

// The framework's own brains, registered first at framework start ("Null" first, which is also the brain of
// types that name no registered one).
void ActorAI_RegisterFrameworkAIs(ActorAIRegistry* registry);

// The object an actor uses for its type's brain: the type's own when shareable, else a clone after Reset.
ActorAI* ActorAI_AcquireForActor(ActorAI* typeAI);
// Gives back what ActorAI_AcquireForActor handed out: destroys the actor's own clone.
void ActorAI_ReleaseForActor(ActorAI* typeAI, ActorAI* actorAI);
