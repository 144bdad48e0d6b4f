/*
 * Supplies the default behavior of actor AIs, covering facing, acceleration, messages, damage and
 * avoidance, along with the registry of AI prototypes. The actor-based methods gather values from
 * the actor and pass them to calculations that work on plain numbers. An actor uses the type's AI
 * directly when it is shareable and a clone otherwise; acquire and release have to be paired with
 * the same type AI so that just the clones are deleted.
 */
#include "actors/core/ActorAI.h"

#include <cmath>

#include "actors/ActorsLog.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/ActorDeath.h"
#include "actors/core/ClassTable.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "world/Stage.h"
#include "world/StageServices.h"

ActorAI::ActorAI(const char* name) : name(name) {}

ActorAI::~ActorAI() = default;

void ActorAI::CopyBaseTo(ActorAI* clone) const
{
    clone->name = name;
    clone->parameters.Clear();
    clone->parameters.CopyFrom(&parameters);
}

namespace
{
// z grows downward.
const Vector3 kStageGravity{0.0f, 0.0f, 800.0f};
} // namespace

void ActorAI::UpdateFacing(SOActor* actor, ActorInput* input, float dt)
{
    if (actor == nullptr || input == nullptr)
    {
        return;
    }
    actor->transform.angles.z = ComputeFacing(actor->transform.angles.z, input->movement.x, input->movement.y,
                                              actor->properties.turnSpeed, dt);
}

// Reads the flags and factors from the actor's properties; a missing actor or input gives no
// acceleration.
Vector3 ActorAI::ComputeAcceleration(SOActor* actor, const ActorInput* input)
{
    if (actor == nullptr || input == nullptr)
    {
        return Vector3();
    }
    const ActorProperties& p = actor->properties;
    return ComputeBaseAcceleration(input->movement, p.moveAcceleration,
                                   (p.flags & ACTOR_FLAG_AFFECTED_BY_GRAVITY) != 0, kStageGravity,
                                   p.gravityMultiplier, p.dampeningFactor, actor->velocity);
}

void ActorAI::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr || message.command == 0)
    {
        return;
    }
    if (message.command == g_commandWords.self_destruct)
    {
        Actors_KillActor(actor);
    }
    else if (message.command == g_commandWords.death_slide_body_underground)
    {
        // Command and time are set before StartDying so that they are in place when dying begins.
        // An actor already dying takes the new values without being started again.
        actor->properties.dyingCommand = message.command;
        actor->properties.dyingTime = (int32_t)message.time;
        if (!actor->IsDying())
        {
            actor->StartDying();
        }
    }
}

void ActorAI::OnDealtDamage(ActorDamage* damage)
{
    if (damage == nullptr)
    {
        return;
    }
    if (SOActor* target = damage->target.Get<SOActor>())
    {
        // Rewrites the damage record in place. If the target handle no longer yields an actor, the
        // amount stays as it is.
        damage->amount =
            ApplyMinimumDamageThreshold(damage->amount, target->properties.minimumDamageThreshold);
    }
}

bool ActorAI::HasLineOfSight(SOActor* actor, SOActor* target, uint32_t flags)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr || actor == nullptr || target == nullptr)
    {
        return false;
    }
    return stage->HasLineOfSight(actor, target, flags, 1.0f);
}

// Adds up a push away from nearby members of the actor's friend group. Projectiles, dying actors,
// the actor itself and the ignored one do not count. The sum is not limited in length.
Vector3 ActorAI::ComputeFriendAvoidance(SOActor* actor, SOActor* ignored)
{
    Vector3 sum;
    Stage* stage = actor != nullptr ? actor->stage : nullptr;
    if (stage == nullptr)
    {
        return sum;
    }
    float r = actor->properties.friendAvoidanceRadius + 0.5f * actor->colliderBounds.radius_xy;
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y, r);
    for (int i = 0; i < count; ++i)
    {
        SOActor* other = SOActor_From(found[i]);
        if (other == nullptr || other == actor || other == ignored ||
            (other->GetFlags() & ACTOR_FLAG_PROJECTILE) != 0 || other->IsDying())
        {
            continue;
        }
        float dx = p.x - other->transform.worldPosition.x;
        float dy = p.y - other->transform.worldPosition.y;
        // Measured from this actor's centre to the other's edge, so it is negative when the centre
        // lies inside the other's radius.
        float distance = sqrtf(dx * dx + dy * dy) - other->colliderBounds.radius_xy;
        if (distance >= r)
        {
            continue;
        }
        if (distance >= 0.1f)
        {
            // The push fades to nothing at r. With r 10, centres 7 apart and an other radius of 2,
            // distance is 5, w is 0.1 and the push is 0.7. Dividing is fine here because distance
            // is at least 0.1.
            float w = (1.0f - distance / r) / distance;
            sum.x += dx * w;
            sum.y += dy * w;
        }
        else if (distance <= -0.1f)
        {
            // Well inside the other actor, the full offset between the centres is the push.
            sum.x += dx;
            sum.y += dy;
        }
        else
        {
            // Touching exactly: each actor leaves in its own direction.
            float angle = 6.2831855f * actor->randomPhase;
            sum.x += cosf(angle);
            sum.y += sinf(angle);
        }
    }
    return sum;
}

// Like friend avoidance, but for static actors and with a reach of just 1 unit beyond the actor's
// own radius.
Vector3 ActorAI::ComputeStaticAvoidance(SOActor* actor, SOActor* ignored)
{
    Vector3 sum;
    Stage* stage = actor != nullptr ? actor->stage : nullptr;
    if (stage == nullptr)
    {
        return sum;
    }
    float r = actor->colliderBounds.radius_xy + 1.0f;
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusWithFlags(found, ACTOR_FLAG_STATIC, p.x, p.y, r);
    for (int i = 0; i < count; ++i)
    {
        SOActor* other = SOActor_From(found[i]);
        if (other == nullptr || other == ignored || other == actor)
        {
            continue;
        }
        float dx = p.x - other->transform.worldPosition.x;
        float dy = p.y - other->transform.worldPosition.y;
        // Counts 35 percent of the object's radius, so actors may come well within its bounding
        // circle before being pushed.
        float distance = sqrtf(dx * dx + dy * dy) - 0.35f * other->colliderBounds.radius_xy;
        if (distance >= r)
        {
            continue;
        }
        if (distance >= 0.1f)
        {
            float w = (1.0f - distance / r) / distance;
            sum.x += dx * w;
            sum.y += dy * w;
        }
        else
        {
            // Too close for the division above, so the push is a fixed unit along x, whichever
            // side the actor is on.
            sum.x += 1.0f;
        }
    }
    return sum;
}

float ActorAI::ComputeFacing(float currentAngle, float inputX, float inputY, float turnSpeed, float dt)
{
    float length = sqrtf(inputX * inputX + inputY * inputY);
    // Written as a negation so that a length that is not a number also keeps the current angle.
    if (!(length > 0.01f))
    {
        return currentAngle;
    }
    // Normalising makes the turn depend on the direction of the input, not its strength.
    float ux = inputX / length;
    float uy = inputY / length;
    float target = atan2f(uy, ux);
    float dx = cosf(currentAngle) - ux;
    float dy = sinf(currentAngle) - uy;
    // Turning slows as the facing closes in: 0 when aligned, 2 when opposite.
    float step = turnSpeed * dt * sqrtf(dx * dx + dy * dy);
    float difference = WrapAngle(WrapAngle(target) - WrapAngle(currentAngle));
    if (fabsf(step) > fabsf(difference))
    {
        return currentAngle + difference;
    }
    return currentAngle + (difference < 0.0f ? -fabsf(step) : fabsf(step));
}

Vector3 ActorAI::ComputeBaseAcceleration(const Vector3& input, float moveAcceleration, bool affectedByGravity,
                                         const Vector3& gravity, float gravityMultiplier, float dampening,
                                         const Vector3& velocity)
{
    Vector3 a;
    a.x = input.x * moveAcceleration;
    a.y = input.y * moveAcceleration;
    a.z = input.z * moveAcceleration;
    if (affectedByGravity)
    {
        a.x += gravity.x * gravityMultiplier;
        a.y += gravity.y * gravityMultiplier;
        a.z += gravity.z * gravityMultiplier;
    }
    // Drag grows with velocity and so sets a top speed: with an acceleration of 1000 and a
    // dampening of 5, the two cancel at 200.
    if (dampening > 0.0f)
    {
        a.x -= dampening * velocity.x;
        a.y -= dampening * velocity.y;
        a.z -= dampening * velocity.z;
    }
    return a;
}

// All or nothing: with a threshold of 5, 4.9 becomes 0 while 5 passes in full.
float ActorAI::ApplyMinimumDamageThreshold(float amount, float threshold)
{
    return amount < threshold ? 0.0f : amount;
}

ActorAI* ActorAINull::Clone() const
{
    ActorAINull* clone = new ActorAINull(name.CStr());
    CopyBaseTo(clone);
    return clone;
}

// ---------------------------------------------------------------------------------------------------------

ActorAIRegistry::~ActorAIRegistry()
{
    Clear();
}

ActorAIRegistry& ActorAIRegistry::Global()
{
    static ActorAIRegistry registry;
    return registry;
}

// The registry owns the prototype from here on and deletes it in Clear.
void ActorAIRegistry::Register(ActorAI* prototype)
{
    if (prototype != nullptr)
    {
        prototypes.Add(prototype);
    }
}

// A null name returns quietly, while an unknown one is reported.
ActorAI* ActorAIRegistry::Find(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    if (ActorAI* prototype = ClassTable_FindRegistered(prototypes, name))
    {
        return prototype;
    }
    ActorsReport(1, "Unknown SOActor AI '%s'.", name);
    return nullptr;
}

bool ActorAIRegistry::Has(const char* name) const
{
    return ClassTable_FindRegistered(prototypes, name) != nullptr;
}

ActorAI* ActorAIRegistry::GetByIndex(int index) const
{
    return index >= 0 && index < prototypes.count ? prototypes[index] : nullptr;
}

// OnRegistered comes before Reset for each prototype, so a Reset can build on what it set up.
void ActorAIRegistry::InitializePrototypes()
{
    for (ActorAI* p : prototypes)
    {
        p->OnRegistered();
        p->Reset();
    }
}

void ActorAIRegistry::Clear()
{
    for (ActorAI* p : prototypes)
    {
        delete p;
    }
    prototypes.Free();
}

void ActorAI_RegisterFrameworkAIs(ActorAIRegistry* registry)
{
    registry->Register(new ActorAINull("Null"));
}

// Returns the type's own AI when it can be shared, otherwise a clone that has been reset. A null
// type AI or a failed clone gives null.
ActorAI* ActorAI_AcquireForActor(ActorAI* typeAI)
{
    if (typeAI == nullptr || typeAI->IsShareable())
    {
        return typeAI;
    }
    ActorAI* clone = typeAI->Clone();
    if (clone != nullptr)
    {
        clone->Reset();
    }
    return clone;
}

void ActorAI_ReleaseForActor(ActorAI* typeAI, ActorAI* actorAI)
{
    // A shared AI is the same pointer as the type's, so being different marks a clone that belongs
    // to the actor.
    if (actorAI != nullptr && actorAI != typeAI)
    {
        delete actorAI;
    }
}
