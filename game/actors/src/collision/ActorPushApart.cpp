/*
 * Separates two overlapping actors by adding velocity, without touching their positions. The pair
 * is compared as two circles in the xy plane, then each actor's AI sees the contact and can refuse
 * it, and finally a fixed impulse is split by mass. No velocity is added here until both AIs have
 * answered.
 */
#include "actors/collision/ActorPushApart.h"

#include <cmath>
#include <cstdlib>

#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"

namespace
{
const float kImpulse = 50.0f;

// An actor that fails this test can still push the other one; it just receives no velocity itself.
bool TakesMomentum(const SOActor* actor)
{
    return (actor->GetFlags() & (ACTOR_FLAG_STATIC | ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS)) == 0;
}
} // namespace

bool PushActorsApart(SOActor* a, SOActor* b)
{
    if (a == nullptr || b == nullptr || a == b)
    {
        return false;
    }
    bool aStatic = (a->GetFlags() & ACTOR_FLAG_STATIC) != 0;
    bool bStatic = (b->GetFlags() & ACTOR_FLAG_STATIC) != 0;
    bool aSolid = (a->GetFlags() & ACTOR_FLAG_SOLID) != 0;
    bool bSolid = (b->GetFlags() & ACTOR_FLAG_SOLID) != 0;
    // A pair needs at least one actor that is not static and at least one that is solid.
    if ((aStatic && bStatic) || (!aSolid && !bSolid))
    {
        return false;
    }
    float dx = a->transform.worldPosition.x - b->transform.worldPosition.x;
    float dy = a->transform.worldPosition.y - b->transform.worldPosition.y;
    float distance = sqrtf(dx * dx + dy * dy);
    float overlap = a->colliderBounds.radius_xy + b->colliderBounds.radius_xy - distance;
    if (overlap < 0.0f)
    {
        return false;
    }
    float nx;
    float ny;
    if (fabsf(distance) >= 0.000001f)
    {
        nx = dx / distance;
        ny = dy / distance;
    }
    else
    {
        // On top of each other: any horizontal direction will do.
        float t = (float)rand() * (6.2831855f / 2147483647.0f);
        nx = cosf(t);
        ny = sinf(t);
    }

    ActorContact contact;
    contact.respond = true;
    contact.actor = a;
    contact.other = b;
    contact.normal = Vector3{nx, ny, 0.0f};
    if (a->ai != nullptr)
    {
        a->ai->OnCollision(a, &contact);
    }
    // The first answer is saved because b gets the same contact object and its AI could set
    // respond again. One refusal is enough to cancel the push.
    bool push = contact.respond;
    contact.actor = b;
    contact.other = a;
    contact.normal = Vector3{-nx, -ny, 0.0f};
    if (b->ai != nullptr)
    {
        b->ai->OnCollision(b, &contact);
    }
    push = push && contact.respond;
    if (!push)
    {
        return false;
    }

    // The first actor moves along its direction, the second the opposite way.
    SOActor* first = a;
    SOActor* second = b;
    float fx = nx;
    float fy = ny;
    // The static actor has to end up as second, so when a is static the roles swap and the
    // direction flips with them.
    if (aStatic)
    {
        first = b;
        second = a;
        fx = -nx;
        fy = -ny;
    }
    // Against a static actor the mover gets half the impulse, 25, whatever its mass.
    float share = 0.5f;
    if (!aStatic && !bStatic)
    {
        // Each actor gets the other's part of the mass, so the heavier one moves less. Masses 1
        // and 3 give share 0.25: first gains 37.5, second 12.5.
        float total = first->properties.mass + second->properties.mass;
        // Two massless actors share evenly.
        share = total > 0.0f ? first->properties.mass / total : 0.5f;
    }
    if (TakesMomentum(first))
    {
        first->AddVelocity(Vector3{fx * (1.0f - share) * kImpulse, fy * (1.0f - share) * kImpulse, 0.0f});
    }
    if (TakesMomentum(second))
    {
        second->AddVelocity(Vector3{-fx * share * kImpulse, -fy * share * kImpulse, 0.0f});
    }
    return true;
}
