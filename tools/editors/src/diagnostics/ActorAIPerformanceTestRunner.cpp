/*
 * Drives an actor along its own heading while turning it a little on every think, at a rate taken
 * from its handle. One prototype goes into the global registry, and a separate factory builds
 * further instances under the same name.
 */
#include "editors/diagnostics/ActorAIPerformanceTestRunner.h"

#include <cmath>
#include <cstring>

#include "actors/brains/BrainTable.h"
#include "actors/core/ActorRecords.h"
#include "actors/core/SOActor.h"

namespace
{
const float kTwoPi = 6.28318530718f;
}

ActorAI* ActorAIPerformanceTestRunner::Clone() const
{
    ActorAIPerformanceTestRunner* clone = new ActorAIPerformanceTestRunner(name.CStr());
    // The turning state lives in the actor, not here, so copying the base part is enough.
    CopyBaseTo(clone);
    return clone;
}

void ActorAIPerformanceTestRunner::OnGameStart(SOActor* actor)
{
    if (actor != nullptr)
    {
        actor->SetAwake(1);
    }
}

float ActorAIPerformanceTestRunner::NextAngle(float angle, float dt, uint32_t handle)
{
    // Handle 250 turns by 0.5 radians per unit of dt, and a multiple of 100 keeps its heading.
    angle += dt * 0.01f * (float)(handle % 100);
    if (angle > kTwoPi)
    {
        // One turn is taken off per call, which suffices while a step stays below a full circle.
        angle -= kTwoPi;
    }
    else if (angle < -kTwoPi)
    {
        angle += kTwoPi;
    }
    return angle;
}

void ActorAIPerformanceTestRunner::OnThink(SOActor* actor, ActorInput* input, float dt, float)
{
    if (actor == nullptr || input == nullptr)
    {
        return;
    }
    float angle = actor->transform.angles.z;
    input->movement = Vector3{cosf(angle), sinf(angle), 0.0f};
    // Movement uses the angle from before this turn.
    actor->transform.angles.z = NextAngle(angle, dt, actor->GetHandle());
}

void ActorAIPerformanceTestRunner_Register()
{
    ActorAIRegistry& registry = ActorAIRegistry::Global();
    // Asked by index: Find reports unknown names.
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        // Registering twice is harmless: an existing entry ends the call.
        ActorAI* prototype = registry.GetByIndex(i);
        if (prototype != nullptr && prototype->name.Equals("PerformanceTestRunner"))
        {
            return;
        }
    }
    registry.Register(new ActorAIPerformanceTestRunner());
}

void ActorAIPerformanceTestRunner_InstallFactory()
{
    Actors_SetActorAIFactory("PerformanceTestRunner",
                             []() -> ActorAI* { return new ActorAIPerformanceTestRunner(); });
}
