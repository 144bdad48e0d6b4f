/*
 * Computes flat steering directions for actors in a group: keeping apart from friends, heading for
 * a target, and moving as a swarm. Searches for nearby actors are costly, so their results are
 * kept as handles and renewed on slightly random timers, while each handle is checked again when
 * used. AvoidFriends recomputes its push on every call, whereas Swarm also caches the finished
 * steering. MoveTowards keeps the last direction in which it saw its target and follows that when
 * sight is lost.
 */
#include "actors/behaviors/AIBehaviorGroupSteering.h"

#include <cmath>
#include <cstdlib>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/AIParameters.h"
#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "world/Stage.h"

namespace
{
constexpr float kTwoPi = 6.28318530717958f;

float Radius(const SOActor* actor)
{
    return actor->colliderBounds.radius_xy;
}

// Only walls and other solid scenery block these segments.
bool IsClear(Stage* stage, const Vector3& from, const Vector3& to)
{
    // Both ends are put at the same fixed height, so the heights of the points passed in have no
    // effect.
    Vector3 a{from.x, from.y, -50.0f};
    Vector3 b{to.x, to.y, -50.0f};
    return stage->IsSegmentClear(a, b, ACTOR_FLAG_SOLID, ACTOR_FLAG_SEETHROUGH | ACTOR_FLAG_FRIEND_OR_FOE);
}

void Normalise2(float* x, float* y)
{
    float length = sqrtf(*x * *x + *y * *y);
    // A zero vector stays zero instead of being divided by its length; callers rely on this when
    // directions cancel out.
    if (length > 0.0f)
    {
        *x /= length;
        *y /= length;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// AvoidFriends.

void AIBehaviorAvoidFriends::Reset()
{
    nextQueryTime = 0;
    separation = Vector3();
    neighbours.Empty();
    lastTargetPosition = Vector3();
}

Vector3 AIBehaviorAvoidFriends::GetSteering(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return Vector3();
    }
    if (SOActor* target = Actors_GetTarget(actor))
    {
        const Vector3& t = target->transform.worldPosition;
        float dx = t.x - lastTargetPosition.x;
        float dy = t.y - lastTargetPosition.y;
        float dz = t.z - lastTargetPosition.z;
        // Compares with the position from the previous call, so only a sudden jump, such as a
        // change of target, forces an early search. Slow movement never adds up to 60.
        if (sqrtf(dx * dx + dy * dy + dz * dz) > 60.0f)
        {
            nextQueryTime = 0;
        }
        lastTargetPosition = t;
    }
    float b = actor->properties.friendAvoidanceRadius + Radius(actor);
    const Vector3& p = actor->transform.worldPosition;
    int64_t now = stage->GetTime();
    // With the random 0 to 100 ms added below, searches come a little over 300 to 400 ms apart and
    // differ between actors.
    if (now > (int64_t)nextQueryTime + 300)
    {
        nextQueryTime = (int32_t)(now + rand() % 101);
        neighbours.Empty();
        StageObject** found = stage->AcquireQueryBuffer();
        int count = stage->QueryActorsAlongSegment(found, p, p, ACTOR_FLAG_FRIEND_OR_FOE, false, 2.0f * b);
        for (int i = 0; i < count; ++i)
        {
            SOActor* other = SOActor_From(found[i]);
            if (other == nullptr || other == actor || !actor->GetFriendGroup().IsFriendOf(other) ||
                other->IsDying())
            {
                continue;
            }
            float dx = other->transform.worldPosition.x - p.x;
            float dy = other->transform.worldPosition.y - p.y;
            // Measures from this actor's centre to the edge of the other one, the same gap that is
            // used for the push below.
            if (sqrtf(dx * dx + dy * dy) - Radius(other) < b)
            {
                neighbours.Add(ActorHandle(other));
            }
        }
    }
    separation = Vector3();
    for (const ActorHandle& handle : neighbours)
    {
        // The list can be several hundred milliseconds old, so a neighbour may be gone, dying or
        // out of range by now.
        SOActor* other = SOActor_From(handle.Get());
        if (other == nullptr || other->IsDying())
        {
            continue;
        }
        float dx = p.x - other->transform.worldPosition.x;
        float dy = p.y - other->transform.worldPosition.y;
        float h = sqrtf(dx * dx + dy * dy) - Radius(other);
        if (!(h < b))
        {
            continue;
        }
        if (h >= 0.1f)
        {
            // The push fades to zero as the gap h reaches b. With b 50, h 25 and a neighbour of
            // radius 25, the offset is 50 long and the scale 0.02, giving a push of 1. Since h is
            // at least 0.1 and below b, neither division can hit zero.
            float scale = (1.0f - h / b) / h;
            separation.x += dx * scale;
            separation.y += dy * scale;
        }
        else if (h > -0.1f)
        {
            // Actors on top of each other part along their own fixed directions.
            float phi = kTwoPi * actor->randomPhase;
            separation.x += cosf(phi);
            separation.y += sinf(phi);
        }
        else
        {
            // The centre lies inside the neighbour's radius, so the whole offset is added unscaled
            // and outweighs ordinary pushes.
            separation.x += dx;
            separation.y += dy;
        }
    }
    separation.z = 0.0f;
    return separation;
}

// ---------------------------------------------------------------------------------------------------------
// MoveTowards.

void AIBehaviorMoveTowards::Reset()
{
    lineOfSight = false;
    lastDirection[0] = lastDirection[1] = 0.0f;
}

void AIBehaviorMoveTowards::OnGameStart(SOActor* actor)
{
    Reset();
    if (actor != nullptr)
    {
        // Gives -1, 0 or 1: weave to one side, go straight, or weave to the other.
        actor->properties.weaveSign = rand() % 3 - 1;
    }
}

void AIBehaviorMoveTowards::OnMessage(SOActor* actor, const StageMessage& message)
{
    (void)actor;
    if (message.command != 0 && message.command == g_commandWords.line_of_sight_to_target)
    {
        lineOfSight = message.flag;
    }
}

// Picks a base direction from the target, the last sighting or the current velocity, adds a short
// weave after birth, then blends in momentum. The result has unit length only on the fast path at
// the end.
Vector3 AIBehaviorMoveTowards::GetSteering(SOActor* actor)
{
    if (actor == nullptr)
    {
        return Vector3();
    }
    float a = actor->age;
    // A short reaction delay that differs per actor; a phase of 0.5 gives 0.15. Until that age the
    // target is neither aimed at nor friends avoided.
    float T = 0.05f + 0.2f * actor->randomPhase;
    const Vector3& p = actor->transform.worldPosition;
    const Vector3& velocity = actor->velocity;
    SOActor* target = Actors_GetTarget(actor);
    float vx = velocity.x;
    float vy = velocity.y;
    float distance = 0.0f;
    if (target != nullptr)
    {
        Vector3 s;
        if (a > T && actor->properties.friendAvoidanceRadius > 0.0f)
        {
            s = ActorAI::ComputeFriendAvoidance(actor, nullptr);
            s.x *= 0.3f;
            s.y *= 0.3f;
        }
        float dx = target->transform.worldPosition.x - p.x;
        float dy = target->transform.worldPosition.y - p.y;
        distance = sqrtf(dx * dx + dy * dy);
        if (lineOfSight && a > T)
        {
            Normalise2(&dx, &dy);
            lastDirection[0] = dx;
            lastDirection[1] = dy;
            vx = lastDirection[0] + s.x;
            vy = lastDirection[1] + s.y;
        }
        else if (fabsf(lastDirection[0]) >= 1e-6f || fabsf(lastDirection[1]) >= 1e-6f)
        {
            vx = lastDirection[0] + s.x;
            vy = lastDirection[1] + s.y;
        }
    }
    else if (fabsf(velocity.x) < 1e-6f && fabsf(velocity.y) < 1e-6f && fabsf(velocity.z) < 1e-6f)
    {
        // An actor at rest without a target needs some direction, and its own phase gives it a
        // constant one.
        float phi = kTwoPi * actor->randomPhase;
        vx = cosf(phi);
        vy = sinf(phi);
    }
    float w = 0.0f;
    if (target != nullptr && a < 2.0f)
    {
        float settle = fminf(fmaxf(1.0f - cosf(a * 3.14159265f / 2.0f), 0.0f), 1.0f);
        float near = fminf(fmaxf(0.002f * distance, 0.0f), 1.0f);
        // The weave grows from zero with age and shrinks near the target, reaching full width from
        // a distance of 500. At age 0.5 and that distance settle is about 0.29, so w is about 0.58
        // times the sign.
        w = (float)actor->properties.weaveSign * 2.0f * sinf(3.0f * a) * settle * near;
    }
    float ux = vx;
    float uy = vy;
    Normalise2(&ux, &uy);
    // (-uy, ux) is the heading turned by a quarter circle, so the weave acts purely sideways.
    vx += w * -uy;
    vy += w * ux;
    float speed = sqrtf(velocity.x * velocity.x + velocity.y * velocity.y);
    // Also keeps the division by speed below away from zero.
    if (speed < 1.0f)
    {
        return Vector3{vx, vy, 0.0f};
    }
    // A fast actor keeps some of its momentum.
    Normalise2(&vx, &vy);
    float mx = velocity.x / speed;
    float my = velocity.y / speed;
    // An actor moving along (0, 1) that wants (1, 0) gets (1, 0.3), or about (0.96, 0.29) once
    // normalised. The wish outweighs the momentum, so even a full reversal goes through.
    float rx = vx + 0.3f * mx;
    float ry = vy + 0.3f * my;
    Normalise2(&rx, &ry);
    return Vector3{rx, ry, 0.0f};
}

// ---------------------------------------------------------------------------------------------------------
// Swarm.

void AIBehaviorSwarm::Reset()
{
    members.Empty();
    nextMemberTime = 0;
    nextSteeringTime = 0;
    maxDistance = 300.0f;
    seesCentre = false;
    steering[0] = steering[1] = 0.0f;
}

void AIBehaviorSwarm::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "max_distance", 300.0f);
}

void AIBehaviorSwarm::OnGameStart(SOActor* actor)
{
    (void)actor;
    nextMemberTime = 0;
    nextSteeringTime = 0;
    maxDistance = parameters.GetFloat("max_distance", 300.0f);
}

void AIBehaviorSwarm::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    int64_t now = stage->GetTime();
    if (now <= (int64_t)nextMemberTime)
    {
        return;
    }
    // Renews the member list every 500 to 1000 ms.
    nextMemberTime = (int32_t)(now + rand() % 501 + 500);
    members.Empty();
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int n = stage->QueryActorsAlongSegment(found, p, p, ACTOR_FLAG_FRIEND_OR_FOE, false, maxDistance);
    if (n < 1)
    {
        return;
    }
    // About ten candidates are enough to sense the group.
    float step = (float)(n / 10 > 1 ? n / 10 : 1);
    for (int k = 0;; ++k)
    {
        int index = (int)floorf((float)k * step);
        if (index >= n)
        {
            break;
        }
        SOActor* other = SOActor_From(found[index]);
        // Only actors of the same type count as swarm members.
        if (other != nullptr && other->GetActorType() == actor->GetActorType() &&
            Actors_GetDistanceToActor(actor, other) < maxDistance)
        {
            members.Add(ActorHandle(other));
        }
    }
}

Vector3 AIBehaviorSwarm::GetSteering(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return Vector3();
    }
    int64_t now = stage->GetTime();
    if (now < (int64_t)nextSteeringTime)
    {
        // Between renewals, 300 to 500 ms apart, callers get the stored result.
        return Vector3{steering[0], steering[1], 0.0f};
    }
    nextSteeringTime = (int32_t)(now + rand() % 201 + 300);
    // Cleared before the early return below, so that a swarm without members also yields zero on
    // the cached path.
    steering[0] = steering[1] = 0.0f;
    float hx = 0.0f;
    float hy = 0.0f;
    float qx = 0.0f;
    float qy = 0.0f;
    int m = 0;
    for (const ActorHandle& handle : members)
    {
        SOActor* member = SOActor_From(handle.Get());
        if (member == nullptr)
        {
            continue;
        }
        float angle = member->transform.GetWorldAngle();
        // Headings are summed, not averaged: eight aligned members give length 8 and a pull of 2
        // after the 0.25 factor, while opposite headings cancel.
        hx += cosf(angle);
        hy += sinf(angle);
        qx += member->transform.worldPosition.x;
        qy += member->transform.worldPosition.y;
        m++;
    }
    if (m == 0)
    {
        return Vector3();
    }
    qx /= (float)m;
    qy /= (float)m;
    const Vector3& p = actor->transform.worldPosition;
    float ux = hx;
    float uy = hy;
    Normalise2(&ux, &uy);
    float reach = 3.0f * Radius(actor);
    Vector3 probe{p.x + ux * reach, p.y + uy * reach, 0.0f};
    // Follows the common heading only if the way is free for three body radii, so the group does
    // not drag an actor into a wall.
    if (IsClear(stage, p, probe))
    {
        steering[0] = 0.25f * hx;
        steering[1] = 0.25f * hy;
    }
    float dx = qx - p.x;
    float dy = qy - p.y;
    float D = sqrtf(dx * dx + dy * dy);
    seesCentre = IsClear(stage, p, Vector3{qx, qy, 0.0f});
    float nx = dx;
    float ny = dy;
    Normalise2(&nx, &ny);
    // Too close to the centre, a unit push away outweighs the pull added below. At D 30 and
    // maxDistance 300 the sum is -1 + 0.1, so the actor still moves outward.
    if (D < 60.0f)
    {
        steering[0] -= nx;
        steering[1] -= ny;
    }
    if (seesCentre)
    {
        if (D > maxDistance)
        {
            steering[0] += nx;
            steering[1] += ny;
        }
        else if (maxDistance > 0.0f)
        {
            steering[0] += dx / maxDistance;
            steering[1] += dy / maxDistance;
        }
    }
    return Vector3{steering[0], steering[1], 0.0f};
}
