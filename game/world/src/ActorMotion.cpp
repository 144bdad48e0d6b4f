// One actor's move by a displacement from its previous-transform position: the ground (bounces and pits),
// static obstacles swept in steps of half the actor's radius so that fast actors slide instead of passing
// through, and the one actor contact that the move resolves (projectile hits, bumps).
#include <cmath>

#include "framework/EmberlineCore.h"
#include "world/Stage.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "world/StageUpdate.h"

namespace
{
// Works out where one actor ends up and leaves its transform there, in phases that each start from
// the result of the one before. The destination is first clamped to the ground. The stage is then
// queried once for solid actors along the way, and that candidate list feeds both the static
// sweep, which may shorten and bend the displacement, and the contact loop, which picks one actor
// to resolve. Hooks of the actor layer run between the phases and may move or delete the actor, so
// after a hook the code checks that the actor is still there and stops counting its transform as
// current.
constexpr int kCandidateLimit = 2048;
// Pushes one sweep may answer by starting over. The sixth push takes the wedged exit instead,
// which is what guarantees that the sweep loop ends.
constexpr int kRestartLimit = 5;

Vector3 Add(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 Sub(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Mul(const Vector3& a, float s)
{
    return Vector3{a.x * s, a.y * s, a.z * s};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float LengthSquared(const Vector3& a)
{
    return Dot(a, a);
}

// A zero vector comes back as zero instead of dividing by zero, so callers may pass a push or
// offset with no horizontal part: the resulting normal then changes neither position nor velocity.
Vector3 Normalized(const Vector3& a)
{
    float length = sqrtf(LengthSquared(a));
    return length > 0.0f ? Mul(a, 1.0f / length) : Vector3{};
}

Vector3 Horizontal(const Vector3& a)
{
    return Vector3{a.x, a.y, 0.0f};
}

// Row-major, column vectors: translation in m14, m24, m34.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                   m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                   m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
}

// Leaves the translation out but keeps rotation and scale, so a push vector measured in a scaled
// object's frame gets its world length back.
Vector3 TransformDirection(const Matrix4& m, const Vector3& d)
{
    return Vector3{m.m[0] * d.x + m.m[1] * d.y + m.m[2] * d.z, m.m[4] * d.x + m.m[5] * d.y + m.m[6] * d.z,
                   m.m[8] * d.x + m.m[9] * d.y + m.m[10] * d.z};
}

float HorizontalRadius(StageActorServices* actors, const StageObject* object)
{
    float r = actors->GetHorizontalRadius(object);
    return r >= 0.0f ? r : object->bounds.radius;
}

float HalfHeight(StageActorServices* actors, const StageObject* object)
{
    float h = actors->GetHalfHeight(object);
    return h >= 0.0f ? h : object->bounds.radius;
}

// Heights are compared between colliders: the bounding centre also covers the model, which may stand far
// above or below what can be hit.
Vector3 ColliderCentre(StageActorServices* actors, const StageObject* object)
{
    Vector3 centre;
    return actors->GetColliderCentre(object, &centre) ? centre : object->bounds.center;
}

Vector3 HalfExtents(const StageObject* object)
{
    const StageObjectBounds& b = object->bounds;
    return Vector3{(b.boxMax.x - b.boxMin.x) * 0.5f, (b.boxMax.y - b.boxMin.y) * 0.5f,
                   (b.boxMax.z - b.boxMin.z) * 0.5f};
}

// The first parameter t in 0..1 at which the segment a-b comes within the radius of the centre (x, y only).
bool SegmentCrossesCircle(const Vector3& a, const Vector3& b, const Vector3& centre, float radius, float* t)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float fx = a.x - centre.x;
    float fy = a.y - centre.y;
    // Negative or zero when the segment starts inside the circle or on its edge. That counts as a
    // crossing at t = 0, even for a segment without length.
    float c = fx * fx + fy * fy - radius * radius;
    if (c <= 0.0f)
    {
        *t = 0.0f;
        return true;
    }
    float qa = dx * dx + dy * dy;
    if (qa <= 0.0f)
    {
        return false;
    }
    float qb = 2.0f * (fx * dx + fy * dy);
    float disc = qb * qb - 4.0f * qa * c;
    if (disc < 0.0f)
    {
        return false;
    }
    // The smaller root is the entry point. With a = (0, 0), b = (10, 0), centre (6, 0) and radius
    // 2: c = 32, qa = 100, qb = -120, disc = 1600, so t = (120 - 40) / 200 = 0.4, which is x = 4.
    // A negative t means the circle lies behind the start, and one above 1 that the segment stops
    // short of it.
    float hit = (-qb - sqrtf(disc)) / (2.0f * qa);
    if (hit < 0.0f || hit > 1.0f)
    {
        return false;
    }
    *t = hit;
    return true;
}

// The same quadratic in three dimensions, giving the entry point instead of the parameter. A start
// inside the sphere gives the start itself.
bool SegmentHitsSphere(const Vector3& a, const Vector3& b, const Vector3& centre, float radius, Vector3* hit)
{
    Vector3 d = Sub(b, a);
    Vector3 f = Sub(a, centre);
    float c = Dot(f, f) - radius * radius;
    if (c <= 0.0f)
    {
        *hit = a;
        return true;
    }
    float qa = Dot(d, d);
    if (qa <= 0.0f)
    {
        return false;
    }
    float qb = 2.0f * Dot(f, d);
    float disc = qb * qb - 4.0f * qa * c;
    if (disc < 0.0f)
    {
        return false;
    }
    float t = (-qb - sqrtf(disc)) / (2.0f * qa);
    if (t < 0.0f || t > 1.0f)
    {
        return false;
    }
    *hit = Add(a, Mul(d, t));
    return true;
}
} // namespace

// The displacement counts from the previous transform's position, not from where the actor stands
// now. The result is true when the actor's transform is still the one worked out by the last
// placement, and false when nothing was placed or a hook has run since. False therefore does not
// mean that the actor stayed where it was.
bool Stage::MoveActor(StageObject* actor, float dx, float dy, float dz)
{
    StageActorFrameServices* frame = GetStageActorFrameServices();
    StageActorServices* actors = GetStageActorServices();
    StageActorState state;
    if (actor == nullptr || !actor->IsLive() || !frame->GetState(actor, &state))
    {
        return false;
    }
    // Remembered because a hook may delete the actor and its object may come back to life as
    // another one. Being live is not enough then; the serial tells the two apart.
    const uint32_t serial = actor->serial;
    const Vector3 P = state.previousTransform->position;
    Vector3 position{P.x + dx, P.y + dy, P.z + dz};
    // Whether the actor's transform is the one worked out at the last placement, nothing having been told of
    // the move since.
    bool placed = false;
    auto place = [&](const Vector3& p)
    {
        actor->transform.position = p;
        actor->UpdateTransform();
        placed = true;
    };
    // Has to be asked before the pointers in state are used again after a hook, since they point
    // into the actor's own data.
    auto gone = [&]() { return !actor->IsLive() || actor->serial != serial; };

    // An actor with a parent takes the displacement as it is, without ground or obstacles.
    if (actor->GetParent() != nullptr)
    {
        place(position);
        return placed;
    }
    // Read once: a hook that changes the actor's flags during the move does not change how the
    // rest of this move treats it.
    const uint32_t flags = *state.flags;
    const bool staysOnGround = (flags & STAGE_ACTOR_FLAG_STAYS_ON_GROUND) != 0;
    const float ground = GetGroundHeightAtPosition(position.x, position.y);
    // Placed once where the ground lets it stand: nothing looks at the actor in between.
    const bool belowGround = position.z > ground;
    if (belowGround || staysOnGround)
    {
        position.z = ground;
    }
    place(position);
    if (belowGround)
    {
        // The ground normal points up (negative z) and leans with the slope.
        float hx = GetGroundHeightAtPosition(position.x + 1.0f, position.y) -
                   GetGroundHeightAtPosition(position.x - 1.0f, position.y);
        float hy = GetGroundHeightAtPosition(position.x, position.y + 1.0f) -
                   GetGroundHeightAtPosition(position.x, position.y - 1.0f);
        Vector3 normal{0.0f, 0.0f, -1.0f};
        // Very deep ground or a very large step between the samples keeps the straight-up normal;
        // the slope taken across such an edge would turn it almost sideways.
        if (ground < 50000.0f && fabsf(hx) < 1000.0f && fabsf(hy) < 1000.0f)
        {
            normal = Normalized(Vector3{hx * 0.5f, hy * 0.5f, -1.0f});
        }
        frame->OnGroundCollision(actor, normal);
        placed = false;
        // The actor's presence is tested first because hitPoints points into it. The negated
        // comparison also stops the move for hit points that are not a number.
        if (gone() || !(*state.hitPoints > 0.0f))
        {
            return false;
        }
        Vector3& v = *state.velocity;
        // The vertical speed turns round and shrinks: falling at 10 with restitution 0.5 leaves
        // -5, which is upward. Below a total speed of 0.1 the actor comes to rest, so that it does
        // not go on with ever smaller bounces.
        v.z = -*state.restitution * v.z;
        if (sqrtf(LengthSquared(v)) < 0.1f)
        {
            v = Vector3{};
        }
        // A landing without horizontal speed ends the move at the ground height, before obstacles
        // are looked at.
        if (fabsf(v.x) < 0.000001f && fabsf(v.y) < 0.000001f)
        {
            return false;
        }
        // The hook may have moved the actor, so one that stays on the ground is put back at the
        // clamped position.
        if (staysOnGround)
        {
            place(position);
        }
    }
    if (!StageRenderer_IsSettingOn(SETTING_ENABLED_COLLISIONS, true))
    {
        return placed;
    }
    // Taken after the ground clamp, so it can differ from the arguments in z. What follows sweeps
    // this displacement, not the requested one.
    Vector3 D = Sub(position, P);
    // Moves shorter than 0.001 are dropped and the actor goes back to its start.
    if (LengthSquared(D) < 0.000001f)
    {
        place(P);
        return placed;
    }
    // Kind 1 is a collider of kind NONE: the actor keeps its clamped position and passes through
    // everything.
    if (actors->GetColliderKind(actor) == 1)
    {
        return placed;
    }

    // Candidates along the way, from where the actor's bounds stood before the move.
    StageObject** buffer = AcquireQueryBuffer();
    const Vector3 centre = actor->bounds.center;
    // The bounds already stand at the destination, so taking the displacement off gives their
    // centre at the start of the move.
    Vector3 centreAtStart = Sub(centre, D);
    int found = QueryActorsAlongSegment(buffer, centreAtStart, Add(centreAtStart, D), STAGE_ACTOR_FLAG_SOLID,
                                        false, actor->bounds.radius);
    // Copied out before the sweep's hooks run, so the loops below do not depend on what the query
    // buffer holds later. Hooks can still delete a listed actor, hence the repeated IsLive tests.
    Array<StageObject*> candidates;
    for (int i = 0; i < found && i < kCandidateLimit; ++i)
    {
        if (buffer[i] != actor && buffer[i] != nullptr && buffer[i]->IsLive())
        {
            candidates.Add(buffer[i]);
        }
    }

    auto flagsOf = [&](StageObject* object) { return actors->GetFlags(object); };
    const bool solid = (flags & STAGE_ACTOR_FLAG_SOLID) != 0;
    // With this set, static actors are handled by the sweep and left out of the contact loop.
    // Without it they are met in the contact loop as single contacts.
    const bool edges = solid && (flags & STAGE_ACTOR_FLAG_COLLIDE_AGAINST_STATIC_EDGES) != 0;
    const float radius = HorizontalRadius(actors, actor);
    const float halfHeight = HalfHeight(actors, actor);

    if (edges)
    {
        // Pushes the actor (standing at p) out of one static candidate: the push in world space.
        auto pushOut = [&](StageObject* other, const Vector3& p, Vector3* push)
        {
            const StageObjectTransform& t = other->transform;
            float scale = t.GetWorldScale();
            Vector3 local = TransformPoint(t.inverseWorldMatrix, p);
            Vector3 localPush;
            // The radius is divided by the scale to fit the candidate's frame: 30 in the world is
            // 15 for a candidate of scale 2. A scale of zero or less counts as 1.
            if (!frame->PushOutCircle(other, local, radius / (scale > 0.0f ? scale : 1.0f), &localPush))
            {
                return false;
            }
            *push = TransformDirection(t.worldMatrix, localPush);
            return LengthSquared(*push) > 0.000001f * 0.000001f;
        };
        // Half the radius in whole units, and never below 0.5. Radius 30 gives steps of up to 15,
        // so a move of 100 takes (int)(100 / 15 + 1) = 7 steps of about 14.3. The added 1 keeps a
        // step from exceeding the step size.
        float stepSize = (float)((int)radius > 1 ? (int)radius : 1) * 0.5f;
        int n = (int)(sqrtf(LengthSquared(D)) / stepSize + 1.0f);
        int collisions = 0;
        bool done = false;
        while (!done)
        {
            bool restarted = false;
            for (int k = 1; k <= n && !restarted && !done; ++k)
            {
                float f = (float)k / (float)n;
                Vector3 p = Add(P, Mul(D, f));
                // The bounds centre at the same fraction of the way; the box test below uses it
                // because the origin p may lie away from the middle of the bounds.
                Vector3 c = Add(centreAtStart, Mul(D, f));
                for (StageObject* other : candidates)
                {
                    if ((flagsOf(other) & STAGE_ACTOR_FLAG_STATIC) == 0 || !other->IsLive())
                    {
                        continue;
                    }
                    Vector3 half = HalfExtents(other);
                    const Vector3& oc = other->bounds.center;
                    // A cheap box test before the rules and the exact push are asked. The margin
                    // of one step's travel keeps obstacles just ahead from being dropped.
                    if (fabsf(c.x - oc.x) > radius + fabsf(D.x) / n + half.x ||
                        fabsf(c.y - oc.y) > radius + fabsf(D.y) / n + half.y ||
                        fabsf(c.z - oc.z) > halfHeight + fabsf(D.z) / n + half.z)
                    {
                        continue;
                    }
                    if (!frame->ShouldActorsCollide(actor, other))
                    {
                        continue;
                    }
                    Vector3 push;
                    if (!pushOut(other, p, &push) || sqrtf(LengthSquared(push)) <= 0.000001f)
                    {
                        continue;
                    }
                    ++collisions;
                    if (collisions > kRestartLimit)
                    {
                        // Wedged: back to the start with a single push-out there.
                        p = P;
                        if (pushOut(other, p, &push))
                        {
                            Vector3 unit = Normalized(push);
                            p.x -= push.x + 0.02f * unit.x;
                            p.y -= push.y + 0.02f * unit.y;
                            D = Sub(p, P);
                        }
                        else
                        {
                            D = Vector3{};
                        }
                        done = true;
                        break;
                    }
                    Vector3 unit = Normalized(push);
                    // The actor moves against the push vector by its length plus 0.02, so the next
                    // test does not find it still touching. A push of (3, 0) shifts x by -3.02.
                    // Height is left alone.
                    p.x -= push.x + 0.02f * unit.x;
                    p.y -= push.y + 0.02f * unit.y;
                    place(p);
                    Vector3 normal = Normalized(Horizontal(push));
                    Vector3& v = *state.velocity;
                    // Removes the velocity along the normal and keeps the rest, which makes the
                    // actor slide: (3, 4) against a wall with normal (1, 0) becomes (0, 4). The
                    // sign of the normal does not matter.
                    float along = v.x * normal.x + v.y * normal.y;
                    v.x -= along * normal.x;
                    v.y -= along * normal.y;
                    StageContact contact;
                    contact.actor = actor;
                    contact.other = other;
                    contact.movement = Sub(p, P);
                    contact.movement2 = contact.movement;
                    contact.normal = normal;
                    contact.point =
                        Mul(Add(actor->transform.worldPosition, other->transform.worldPosition), 0.5f);
                    // The push has already been applied when the brains hear of it, and resolve is
                    // not read in this sweep.
                    frame->OnCollision(actor, &contact);
                    placed = false;
                    if (gone())
                    {
                        return placed;
                    }
                    frame->OnCollision(other, &contact);
                    if (gone())
                    {
                        return placed;
                    }
                    // The pushed position becomes the new end of the move, so the travel left
                    // beyond this step is given up. The path to it is swept again from the start,
                    // with one step more, because the push may have led into another obstacle.
                    D = Sub(p, P);
                    n += 1;
                    // From the third push in one move on, the actor is taken to be caught between
                    // obstacles and loses all its speed.
                    if (collisions >= 3)
                    {
                        *state.velocity = Vector3{};
                    }
                    restarted = true;
                    break;
                }
            }
            if (!restarted)
            {
                done = true;
            }
        }
        // Without a push the actor already stands there: placing it again would work out the same transform.
        const Vector3 settled = Add(P, D);
        if (!placed || collisions > 0 || settled.x != position.x || settled.y != position.y ||
            settled.z != position.z)
        {
            position = settled;
            place(position);
        }
    }

    if (!solid || candidates.Count() == 0)
    {
        return placed;
    }
    const bool projectile = (flags & STAGE_ACTOR_FLAG_PROJECTILE) != 0;
    Vector3 start = P;
    Vector3 end = position;
    // The tested segment then runs level at z = -20, above height zero, whatever the ground does
    // under the actor. The circle tests ignore z; the ray cast and the sphere test use it.
    if (staysOnGround)
    {
        start.z = -20.0f;
        end.z = -20.0f;
    }
    StageObject* hitActor = nullptr;
    StageContact hit;
    // The group is the actor's own member: the pointer holds while the actor lives.
    const ActorFriendGroup* friends = actors->GetFriendGroup(actor);
    for (StageObject* other : candidates)
    {
        if (!other->IsLive())
        {
            continue;
        }
        uint32_t otherFlags = flagsOf(other);
        bool otherStatic = (otherFlags & STAGE_ACTOR_FLAG_STATIC) != 0;
        // Two projectiles pass through each other.
        if ((otherStatic && edges) || (projectile && (otherFlags & STAGE_ACTOR_FLAG_PROJECTILE) != 0))
        {
            continue;
        }
        // Two creatures of one side leave each other be, whatever the rules' tests below would say: in a
        // crowd most neighbours are friends, so this goes first.
        const bool pushesApart = !otherStatic && !projectile;
        if (pushesApart && actors->IsFriendOf(friends, other))
        {
            continue;
        }
        StageActorState otherState;
        if (!frame->GetState(other, &otherState))
        {
            continue;
        }
        // An actor and its owner do not touch, whichever of the two is moving, so a projectile can
        // leave the one that owns it.
        if (state.owner->Get() == other || otherState.owner->Get() == actor)
        {
            continue;
        }
        if (!frame->ShouldActorsCollide(actor, other) || !frame->CollidesWith(other, actor))
        {
            continue;
        }
        int kind = actors->GetColliderKind(other);
        const Vector3& oc = other->bounds.center;
        const Vector3& op = other->transform.worldPosition;
        Vector3 point;
        Vector3 normal;
        bool contact = false;
        if (otherStatic && kind == 4)
        {
            Vector3 half = HalfExtents(other);
            // The box around the whole move is compared first, to spare the ray cast. The ray
            // follows the actor's origin, so the actor's radius counts in this box test but not in
            // the hit.
            if (fabsf(position.x - oc.x) <= radius + fabsf(D.x) + half.x &&
                fabsf(position.y - oc.y) <= radius + fabsf(D.y) + half.y &&
                fabsf(position.z - oc.z) <= radius + fabsf(D.z) + half.z &&
                actors->RayCastActor(other, start, end, &point, &normal))
            {
                normal = Normalized(normal);
                contact = true;
            }
        }
        else if (otherStatic && kind == 3)
        {
            float t = 0.0f;
            float otherRadius = HorizontalRadius(actors, other);
            if (SegmentCrossesCircle(start, end, op, otherRadius, &t) &&
                halfHeight + HalfHeight(actors, other) >= fabsf(centre.z - oc.z))
            {
                // The normal points from the cylinder's axis to where the move began, and the
                // contact point lies on the cylinder's side in that direction. With the axis at
                // (0, 0), radius 20 and a start at (-30, 0), that is normal (-1, 0) and point
                // (-20, 0).
                normal = Normalized(Horizontal(Sub(P, op)));
                point = Add(Vector3{op.x, op.y, oc.z}, Mul(normal, otherRadius));
                contact = true;
            }
        }
        else if (otherStatic && kind == 2)
        {
            Vector3 at;
            // Both radii are added, so the point found is where the actor's centre may stand with
            // the spheres just touching: radii 10 and 15 put it 25 from the other's centre.
            if (SegmentHitsSphere(start, end, oc, actor->bounds.radius + other->bounds.radius, &at))
            {
                normal = Normalized(Sub(at, oc));
                point = Add(oc, Mul(normal, actor->bounds.radius + other->bounds.radius));
                contact = true;
            }
        }
        else if (pushesApart)
        {
            // Makes no contact: the pair is eased apart and the loop goes on, so one move can do
            // this with several neighbours.
            frame->PushApart(actor, other);
            placed = false;
            if (gone())
            {
                return placed;
            }
        }
        else if (!otherStatic && *otherState.lifeState != STAGE_ACTOR_DYING)
        {
            float t = 0.0f;
            // The heights are compared between the colliders' centres: a creature's column rises from its
            // feet, so a shot at chest height is more than half its height above the origin.
            if (SegmentCrossesCircle(start, end, op, HorizontalRadius(actors, other), &t) &&
                fabsf(ColliderCentre(actors, actor).z - ColliderCentre(actors, other).z) <=
                    halfHeight * actor->transform.GetWorldScale() +
                        HalfHeight(actors, other) * other->transform.GetWorldScale())
            {
                // The projectile is not pulled back to the edge of its target; it is resolved
                // where its move ended.
                point = position;
                normal = Normalized(Horizontal(Sub(P, op)));
                contact = true;
            }
        }
        // One contact is kept. A later one in the list replaces it, and the hooks below run for
        // that one alone.
        if (contact)
        {
            hitActor = other;
            hit.point = point;
            hit.normal = normal;
        }
    }
    if (hitActor == nullptr)
    {
        return placed;
    }

    hit.actor = actor;
    hit.other = hitActor;
    hit.resolve = true;
    hit.reserved = 0;
    // The hooks may delete the other actor as well, so it gets the same check by serial as the
    // moving one.
    const uint32_t otherSerial = hitActor->serial;
    frame->OnCollision(actor, &hit);
    placed = false;
    // A brain that clears resolve leaves the actor where the earlier phases put it.
    if (gone() || !hit.resolve)
    {
        return placed;
    }
    if (hitActor->IsLive() && hitActor->serial == otherSerial)
    {
        frame->OnCollision(hitActor, &hit);
    }
    if (gone() || !hit.resolve || !hitActor->IsLive() || hitActor->serial != otherSerial)
    {
        return placed;
    }
    // The end of the unhindered move, kept for a projectile that carries on after its hit.
    Vector3 remembered = position;
    position = hit.point;
    if (staysOnGround)
    {
        // The contact point may come from the level segment at z = -20, so an actor on the ground
        // keeps its starting height instead.
        position.z = P.z;
    }
    place(position);
    frame->OnMaterialContact(actor, hitActor, hit);
    placed = false;
    if (gone())
    {
        return placed;
    }
    const Vector3 n = hit.normal;
    if (projectile)
    {
        // Stepped off the surface by 0.1 before the target hears of the hit, and once more
        // afterwards.
        position = Add(position, Mul(n, 0.1f));
        place(position);
        frame->OnHit(hitActor, actor, &hit);
        placed = false;
        if (gone())
        {
            return placed;
        }
        position = Add(position, Mul(n, 0.1f));
        place(position);
        StageActorState otherState;
        if (hitActor->IsLive() && hitActor->serial == otherSerial && frame->GetState(hitActor, &otherState) &&
            (flagsOf(hitActor) & STAGE_ACTOR_FLAG_STATIC) == 0)
        {
            float m = *state.mass;
            float mc = *otherState.mass;
            if (m > 0.0f && mc > 0.0f &&
                (*otherState.flags & STAGE_ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS) == 0)
            {
                *otherState.velocity = Add(*otherState.velocity, Mul(*state.velocity, m / (mc + m)));
            }
        }
        if (hitActor->IsLive() && hitActor->serial == otherSerial)
        {
            DealDamage(actor, hitActor, 1, *state.damage);
            placed = false;
        }
        if (gone())
        {
            return placed;
        }
        bool carriesOn = frame->OnHitTarget(actor, hitActor);
        placed = false;
        // False from the hook ends the projectile. Otherwise it is put at the remembered end of
        // its move, past the contact.
        if (!carriesOn)
        {
            KillActor(actor);
            return placed;
        }
        if (!gone())
        {
            place(remembered);
        }
        return placed;
    }
    if (staysOnGround)
    {
        // Steps back sideways only and keeps its velocity, while other actors bounce below.
        position = Add(position, Mul(Normalized(Horizontal(n)), 0.1f));
    }
    else
    {
        position = Add(position, Mul(n, 0.1f));
        Vector3& v = *state.velocity;
        float vn = Dot(v, n);
        // Mirrors the velocity at the surface and scales all of it. With v = (10, 0, 5), n = (-1,
        // 0, 0) and restitution 0.5: vn = -10, the mirrored vector is (-10, 0, 5) and the result
        // (-5, 0, 2.5).
        v = Mul(Sub(v, Mul(n, 2.0f * vn)), *state.restitution);
    }
    place(position);
    return placed;
}
