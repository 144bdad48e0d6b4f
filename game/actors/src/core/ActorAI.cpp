#include "actors/core/ActorAI.h"

#include <cmath>

#include "actors/ActorsLog.h"
#include "actors/collision/GameHelpers.h"

ActorAI::ActorAI(const char* name) : name(name) {}

ActorAI::~ActorAI() = default;

void ActorAI::CopyBaseTo(ActorAI* clone) const
{
    clone->name = name;
    clone->parameters.Clear();
    clone->parameters.CopyFrom(&parameters);
}

// The actor-bound defaults below take the actor's angle, turn speed, physics fields, life state and the
// stage's ray test from SOActor; until an actor carries them they leave everything as it is.
void ActorAI::UpdateFacing(SOActor* actor, ActorInput* input, float dt)
{
    (void)actor, (void)input, (void)dt;
}

Vector3 ActorAI::ComputeAcceleration(SOActor* actor, const ActorInput* input)
{
    (void)actor, (void)input;
    return Vector3();
}

void ActorAI::OnMessage(SOActor* actor, const StageMessage& message)
{
    (void)actor, (void)message;
}

void ActorAI::OnDealtDamage(ActorDamage* damage)
{
    (void)damage;
}

bool ActorAI::HasLineOfSight(SOActor* actor, SOActor* target, uint32_t flags)
{
    (void)actor, (void)target, (void)flags;
    return false;
}

float ActorAI::ComputeFacing(float currentAngle, float inputX, float inputY, float turnSpeed, float dt)
{
    float length = sqrtf(inputX * inputX + inputY * inputY);
    if (!(length > 0.01f))
    {
        return currentAngle;
    }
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
    if (dampening > 0.0f)
    {
        a.x -= dampening * velocity.x;
        a.y -= dampening * velocity.y;
        a.z -= dampening * velocity.z;
    }
    return a;
}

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

void ActorAIRegistry::Register(ActorAI* prototype)
{
    if (prototype != nullptr)
    {
        prototypes.Add(prototype);
    }
}

ActorAI* ActorAIRegistry::Find(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (ActorAI* p : prototypes)
    {
        if (p->name.Equals(name))
        {
            return p;
        }
    }
    ActorsReport(1, "Unknown SOActor AI '%s'.", name);
    return nullptr;
}

ActorAI* ActorAIRegistry::GetByIndex(int index) const
{
    return index >= 0 && index < prototypes.count ? prototypes[index] : nullptr;
}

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
    if (actorAI != nullptr && actorAI != typeAI)
    {
        delete actorAI;
    }
}
