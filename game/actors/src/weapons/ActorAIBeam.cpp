/*
 * Keeps a beam as a list of points rebuilt on every update and damages whatever raycasts between
 * those points strike. OnGameStart reads the settings, then OnThink pins the beam to its owner and
 * hands over to one of two modes: a straight chain of segments that remember their headings, or a
 * curve drawn to a locked target. Both modes pass their hits to DealBeamDamage, which relies on
 * the hit point the last raycast left in the object. Retracting is a one-way switch until the next
 * game start: once it is set and the points are gone, OnThink queues self_destruct and OnMessage
 * does the killing.
 */
#include "actors/weapons/ActorAIBeam.h"

#include <cmath>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/ActorDeath.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "actors/weapons/ActorAIProjectile.h"
#include "cv/KeyValueStore.h"
#include "content/ParticleEffect.h"
#include "world/Stage.h"

namespace
{
float Distance(const Vector3& a, const Vector3& b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float dz = b.z - a.z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

// The root owner is no obstacle to its own beam while the beam is tested against the stage.
class SolidAside
{
  public:
    explicit SolidAside(SOActor* actor) : actor(actor)
    {
        if (actor != nullptr)
        {
            flags = actor->GetFlags();
            actor->SetFlags(flags & ~ACTOR_FLAG_SOLID);
        }
    }
    ~SolidAside()
    {
        // The root may have stopped being live inside the scope, since ThinkTargeted deals damage
        // while the guard is held.
        if (actor != nullptr && actor->IsLive())
        {
            // Only the solid bit comes from the saved flags, so any other flag changed during the
            // scope keeps its new value.
            actor->SetFlags((actor->GetFlags() & ~ACTOR_FLAG_SOLID) | (flags & ACTOR_FLAG_SOLID));
        }
    }

  private:
    SOActor* actor;
    uint32_t flags = 0;
};

// Gives null alike for a missing store, a missing key and a key that holds no effect, so callers
// need a single test.
ParticleEffect* CustomEffect(const KeyValueStore* custom, const char* name)
{
    KeyValueParticleEffect* value = custom != nullptr ? custom->GetKeyValueParticleEffect(name) : nullptr;
    return value != nullptr ? value->value : nullptr;
}

void Spawn(SOActor* actor, ParticleEffect* effect, const Vector3& at, const float* angles)
{
    Stage* stage = Actors_GetStage(actor);
    ParticleSystem* target = SOActor_GetStageParticleSystem(stage);
    if (effect == nullptr || target == nullptr)
    {
        return;
    }
    const float position[3] = {at.x, at.y, at.z};
    ParticleEffectManager::GetInstance()->SpawnEffect(effect, target, position, angles, 0.0f, actor, true);
}
} // namespace

void ActorAIBeam::OnGameStart(SOActor* actor)
{
    ActorAIBehavioral::OnGameStart(actor);
    if (actor == nullptr)
    {
        return;
    }
    hitEffect = nullptr;
    endEffect = nullptr;
    hitEffectInterval = 0.0f;
    endEffectInterval = 0.0f;
    lastHitEffectTime = 0;
    lastEndEffectTime = 0;
    animationInterval = 0.1f;
    beamSpeed = 1500.0f;
    maxDistance = 400.0f;
    damageDelay = 0.0f;
    zOffset = 0.0f;
    maxPoints = 4;
    targetNearestEnemy = false;
    useOwnerAngle = true;
    aimOffset = 0.0f;
    retracting = false;

    const KeyValueStore* custom = actor->properties.customKeyValues;
    if (custom != nullptr)
    {
        // An effect is taken only together with a positive interval. Otherwise its pointer stays
        // null, which Spawn and EmitEndEffect treat as nothing to show.
        KeyValueFloat* hitInterval = custom->GetKeyValueFloat("hit_effect_emit_interval");
        if (hitInterval != nullptr && hitInterval->value > 0.0f &&
            CustomEffect(custom, "hit_effect") != nullptr)
        {
            hitEffect = CustomEffect(custom, "hit_effect");
            hitEffectInterval = hitInterval->value;
        }
        KeyValueFloat* endInterval = custom->GetKeyValueFloat("end_effect_emit_interval");
        if (endInterval != nullptr && endInterval->value > 0.0f &&
            CustomEffect(custom, "end_effect") != nullptr)
        {
            endEffect = CustomEffect(custom, "end_effect");
            endEffectInterval = endInterval->value;
        }
        animationInterval = custom->GetFloat("animation_interval", animationInterval);
        beamSpeed = custom->GetFloat("beam_speed", beamSpeed);
        maxDistance = custom->GetFloat("beam_max_distance", maxDistance);
        damageDelay = custom->GetFloat("damage_delay", damageDelay);
        zOffset = custom->GetFloat("z_offset", zOffset);
        maxPoints = custom->GetInteger("beam_max_num_points", maxPoints);
        targetNearestEnemy = custom->GetBoolean("target_nearest_enemy", targetNearestEnemy);
        useOwnerAngle = custom->GetBoolean("use_owner_angle", useOwnerAngle);
    }
    // A type file asking for no points would divide the beam by zero: one point is the least.
    if (maxPoints < 1)
    {
        maxPoints = 1;
    }
    float rate = beamSpeed * (float)maxPoints;
    // Time the beam needs to run the length of one segment. With the defaults, 400 / (1500 * 4)
    // gives about 0.067 seconds per step and segments 100 long. A speed of zero or less gives an
    // infinite interval, so the step timer never passes it and a straight beam gains no points.
    stepInterval = rate > 0.0f ? maxDistance / rate : INFINITY;
    segmentLength = maxDistance / (float)maxPoints;

    SOActor* root = SOActor_GetRootOwner(actor);
    if (root != nullptr)
    {
        // DealBeamDamage asks whether the struck actor is a friend of the beam actor, not of the
        // root, so the beam has to carry the root's group.
        actor->properties.friendGroup = root->properties.friendGroup;
    }
    progress = 0.0f;
    endPoint = actor->transform.worldPosition;
    beamHeight = 0.0f;
    lockedTarget = ActorHandle();
}

void ActorAIBeam::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    ActorAIBehavioral::OnThink(actor, input, dt, timeScale);
    if (actor == nullptr || !actor->IsLive())
    {
        return;
    }
    SOActor* root = SOActor_GetRootOwner(actor);
    // A beam without a separate root owner has nobody to fire it, and a retracting beam with no
    // points left has finished. The command may be queued again on later updates, which OnMessage
    // allows for by testing IsDying.
    if (root == actor || root == nullptr || (retracting && points.Count() == 0))
    {
        Actors_QueueCommand(actor, g_commandWords.self_destruct);
        return;
    }
    Stage* stage = Actors_GetStage(actor);
    if (StageObject* owner = actor->owner.Get())
    {
        if (stage != nullptr)
        {
            stage->SetObjectPosition(actor, owner->transform.worldPosition);
        }
    }
    if (targetNearestEnemy)
    {
        ThinkTargeted(actor, root, dt);
    }
    else
    {
        ThinkStraight(actor, root, dt);
    }
}

void ActorAIBeam::ThinkStraight(SOActor* actor, SOActor* root, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    if (stage == nullptr)
    {
        return;
    }
    // The root's death does not cut the beam off: it switches to retracting and shrinks over the
    // following steps.
    if (!root->IsLive() || !root->IsAlive())
    {
        retracting = true;
    }
    if (StageObject* owner = actor->owner.Get())
    {
        stage->SetObjectPosition(actor, owner->transform.worldPosition);
    }
    float aim = root->properties.aimAngle;
    start = actor->transform.worldPosition;
    // Height comes from the middle of the root's bounds, whatever the height of the beam actor
    // itself, shifted by z_offset.
    start.z = 0.5f * (root->bounds.boxMin.z + root->bounds.boxMax.z) + zOffset;

    stepTimer += dt;
    // At most one step is taken per update and the remainder is carried over. With an interval of
    // 0.067 and updates of 0.05, the timer reads 0.05, then 0.10, which makes a step and leaves
    // 0.033.
    if (stepTimer > stepInterval)
    {
        stepTimer -= stepInterval;
        if (retracting)
        {
            // Retracting eats three segments per step from the far end, so a beam of four points
            // is gone after two steps.
            for (int i = 0; i < 3 && points.Count() > 0; ++i)
            {
                points.RemoveAt(points.Count() - 1);
            }
        }
        else
        {
            BeamPoint point;
            point.start = start;
            point.end = start;
            point.heading = aim;
            // The new point enters next to the owner with the present aim and pushes the older
            // ones outward. Those keep the heading they were born with, which is why a turning
            // beam bends instead of swinging as a rigid line.
            points.Insert(0, point);
            if (points.Count() > maxPoints)
            {
                points.RemoveAt(points.Count() - 1);
            }
        }
    }

    Vector3 p = start;
    for (int i = 0; i < points.Count(); ++i)
    {
        BeamPoint& point = points[i];
        // Ends are chained afresh from the current start, so the whole beam follows a moving
        // owner. With segments of 100 and headings of 0 and a quarter turn, the ends lie at (100,
        // 0) and (100, 100) from the start.
        point.end = Vector3{p.x + cosf(point.heading) * segmentLength,
                            p.y + sinf(point.heading) * segmentLength, p.z};
        StageObject* object;
        {
            // The inner braces end the guard right after the raycast, so the root is solid again
            // before any damage is dealt.
            SolidAside aside(root);
            object = stage->RaycastObject(p, point.end, &hitPoint, ACTOR_FLAG_SOLID,
                                          ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR);
        }
        // The chain goes on from the full end of the segment, not from the hit point, so the beam
        // passes through actors that are neither walls nor indestructible.
        p = point.end;
        SOActor* hit = SOActor_From(object);
        if (hit == nullptr)
        {
            continue;
        }
        DealBeamDamage(actor, hit, dt);
        // Liveness is tested again because the damage just dealt may have ended the actor. A wall
        // or indestructible actor shortens this segment to the hit point and drops everything
        // beyond it; the lost length grows back one point per step.
        if (hit->IsLive() && (hit->GetFlags() & (ACTOR_FLAG_INDESTRUCTIBLE | ACTOR_FLAG_WALL)) != 0)
        {
            point.end = hitPoint;
            while (points.Count() > i + 1)
            {
                points.RemoveAt(points.Count() - 1);
            }
            break;
        }
    }
    EmitEndEffect(actor);
}

// Samples a cubic Bezier curve at even steps of t and stores the distance run so far beside each
// point, measured along the chords. Five samples use t = 0, 0.25, 0.5, 0.75 and 1. The first
// length is zero, a count of one yields just p0, and a count of zero leaves the table empty.
void ActorAIBeam::SampleBezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                               int count, Array<BeamCurveSample>* table)
{
    table->Empty();
    float length = 0.0f;
    Vector3 previous = p0;
    for (int i = 0; i < count; ++i)
    {
        float t = count > 1 ? (float)i / (float)(count - 1) : 0.0f;
        float u = 1.0f - t;
        float b0 = u * u * u;
        float b1 = 3.0f * u * u * t;
        float b2 = 3.0f * u * t * t;
        float b3 = t * t * t;
        Vector3 point =
            V3Add(V3Add(V3Scale(p0, b0), V3Scale(p1, b1)), V3Add(V3Scale(p2, b2), V3Scale(p3, b3)));
        if (i > 0)
        {
            length += Distance(previous, point);
        }
        BeamCurveSample sample;
        sample.length = length;
        sample.point = point;
        table->Add(sample);
        previous = point;
    }
}

// Finds a point by share of the curve's length rather than by t, because even steps of t are not
// evenly spaced along a bent curve. For lengths 0, 10 and 40 and a fraction of 0.5, the wanted
// length is 20: the scan from the end stops at the row with 10 and goes a third of the way to the
// next point. Fractions outside 0 to 1 give the end points.
Vector3 ActorAIBeam::PointAtFraction(const Array<BeamCurveSample>& table, float t)
{
    int n = table.Count();
    if (n == 0)
    {
        return Vector3{};
    }
    if (t <= 0.0f)
    {
        return table[0].point;
    }
    if (t >= 1.0f)
    {
        return table[n - 1].point;
    }
    float h = t * table[n - 1].length;
    for (int i = n - 1; i >= 0; --i)
    {
        if (table[i].length <= h)
        {
            // The last row can match here when the curve has no length at all; there is no
            // following row to blend with.
            if (i == n - 1)
            {
                return table[i].point;
            }
            float span = table[i + 1].length - table[i].length;
            float k = span > 0.0f ? (h - table[i].length) / span : 0.0f;
            const Vector3& a = table[i].point;
            const Vector3& b = table[i + 1].point;
            return Vector3{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
        }
    }
    return table[0].point;
}

void ActorAIBeam::ThinkTargeted(SOActor* actor, SOActor* root, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    if (stage == nullptr)
    {
        return;
    }
    ActorHandle& targetHandle = actor->properties.target;
    // The lock holds only while the actor's target property still names the same actor. A changed
    // target drops it, and the branch on progress below decides when the new one may be taken.
    if (!targetHandle.IsSet() || !targetHandle.Matches(lockedTarget.Get()))
    {
        lockedTarget = ActorHandle();
    }
    SOActor* locked = lockedTarget.Get();

    float aim;
    if (useOwnerAngle)
    {
        aim = root->properties.aimAngle;
    }
    else if (locked != nullptr)
    {
        const Vector3& lp = locked->transform.worldPosition;
        const Vector3& ap = actor->transform.worldPosition;
        // The offset turns the beam's first stretch away from the target, and the curve then bends
        // back to reach it.
        aim = atan2f(lp.y - ap.y, lp.x - ap.x) + aimOffset;
    }
    else
    {
        aim = actor->properties.aimAngle;
    }
    actor->properties.aimAngle = aim;

    start.x = actor->transform.worldPosition.x;
    start.y = actor->transform.worldPosition.y;

    if (locked != nullptr)
    {
        if (locked->IsLive() && locked->IsAlive())
        {
            endPoint = Vector3{locked->transform.worldPosition.x, locked->transform.worldPosition.y, -60.0f};
        }
        else
        {
            // The local pointer stays set, so this update still draws to the last end point; the
            // loss of the lock shows on the next one.
            lockedTarget = ActorHandle();
            targetHandle = ActorHandle();
        }
    }
    else if (progress <= 2.0f)
    {
        // The lock counts from the next update on.
        if (SOActor* target = targetHandle.Get<SOActor>())
        {
            lockedTarget = ActorHandle(target);
        }
        endPoint = start;
        SOActor* owner = SOActor_From(actor->owner.Get());
        float ownerZ = owner != nullptr ? owner->transform.worldPosition.z : 0.0f;
        // An owner at height zero gives no usable height, so one is picked from its bounds: with
        // bounds from -80 to 0 and a random fraction of 0.5, it is -40 + 80 * 0.5 / 4 = -30. The
        // pick repeats while there is no lock and then stays fixed as long as the lock lasts.
        if (fabsf(ownerZ) < 0.000001f && owner != nullptr)
        {
            float low = owner->bounds.boxMin.z;
            float high = owner->bounds.boxMax.z;
            beamHeight = 0.5f * (low + high) + (high - low) * Actors_RandomFraction() / 4.0f;
        }
        else
        {
            beamHeight = ownerZ;
        }
        // A random fraction of 0 gives -0.75 radians, and 0.5 gives no offset.
        aimOffset = -0.75f + 1.5f * Actors_RandomFraction();
    }

    start.z = beamHeight;
    bool extending = !retracting && locked != nullptr;
    if (!extending)
    {
        endPoint.z = beamHeight;
        if (retracting)
        {
            lockedTarget = ActorHandle();
            targetHandle = ActorHandle();
        }
    }

    const Vector3& e = endPoint;
    Vector3 d{e.x - start.x, e.y - start.y, e.z - start.z};
    float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    // With start and end on the same spot the zero vector is kept, which avoids dividing by zero.
    Vector3 n = length > 0.0f ? V3Scale(d, 1.0f / length) : d;
    float ux = cosf(aim);
    float uy = sinf(aim);
    // The angle between the aim and the direct line sets how far the curve bulges. At 0, p1 falls
    // on the start and k equals -length, which puts p2 halfway along the line, so the beam is
    // straight. At 0.5, p1 moves 75 units out along the aim.
    float a = fabsf(WrapAngle(aim - atan2f(d.y, d.x)));
    float k = -0.5f * length / (a + 0.5f);
    Vector3 p1{start.x + 150.0f * a * ux, start.y + 150.0f * a * uy, start.z};
    Vector3 p2{e.x + k * (0.5f * n.x - a * ux), e.y + k * (0.5f * n.y - a * uy), e.z + 0.5f * k * n.z};
    Array<BeamCurveSample> table;
    SampleBezier(start, p1, p2, e, kCurveSamples, &table);
    float pieces = table[table.Count() - 1].length / kPieceLength;

    // In this mode beam_speed counts points per second, not distance: 60 with an update of 0.05
    // moves progress by 3.
    float g = beamSpeed * dt;
    if (!extending)
    {
        // No points are kept while winding down, so the beam disappears at once and only progress
        // runs on. For a retracting beam the empty list is what makes the next OnThink queue
        // self_destruct.
        progress = progress - g > 2.0f ? progress - g : 2.0f;
        points.Empty();
        return;
    }
    // A curve 3.2 pieces long gives m = 5 and fractions of 0.25, 0.5, 0.75, 1 and 1.25, the last
    // being held to the end point. The loop stops at progress, so at 2.5 only the first three
    // points exist.
    int m = (int)ceilf(pieces) + 1;
    progress = progress + g < (float)m ? progress + g : (float)m;
    points.Empty();
    {
        SolidAside aside(root);
        SOActor* previousHit = nullptr;
        for (int i = 0; i < m && (float)i <= progress; ++i)
        {
            // A curve of no length has its one point at the end.
            Vector3 q = m > 1 ? PointAtFraction(table, (float)(i + 1) / (float)(m - 1)) : e;
            if (points.Count() > 0)
            {
                SOActor* hit = SOActor_From(
                    stage->RaycastObject(points[points.Count() - 1].end, q, &hitPoint, ACTOR_FLAG_SOLID, 0));
                // An actor spanning neighbouring pieces is damaged once, not once per piece. It is
                // remembered even while damage_delay still holds the damage back.
                if (hit != nullptr && hit != previousHit && actor->age > damageDelay)
                {
                    DealBeamDamage(actor, hit, dt);
                }
                previousHit = hit;
            }
            BeamPoint point;
            point.end = q;
            points.Add(point);
        }
    }
    EmitEndEffect(actor);
}

// Expects hitPoint to be set by the raycast that found this actor. The damage property is a rate
// per second: 50 over an update of 0.02 deals 1 before modifiers. Friends take no damage and show
// no hit effect.
void ActorAIBeam::DealBeamDamage(SOActor* actor, SOActor* hit, float time)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || hit == nullptr || stage == nullptr || hit->GetFriendGroup().IsFriendOf(actor))
    {
        return;
    }
    SOActor* root = SOActor_GetRootOwner(actor);
    float f = 1.0f;
    if (Actors_HasTag(actor, "ABILITY_PROJECTILE"))
    {
        f = GetModifierMultiplier("special_ability_damage_increase", root, true);
    }
    if (Actors_HasTag(actor, "WEAPON_PROJECTILE"))
    {
        // For an actor with both tags the weapon multiplier replaces the ability one; they are not
        // multiplied together.
        f = GetModifierMultiplier("weapon_damage_increase", root, true);
    }
    stage->DealDamage(actor, hit, DAMAGE_TYPE_LASER, f * time * actor->properties.damage);
    uint32_t now = stage->GetTime();
    // The damage call may have ended the beam actor, hence the test. One timer serves all hits, so
    // a beam through several actors shows a single effect per interval; an interval of 0.25 means
    // 250 ticks of the stage clock.
    if (actor->IsLive() && (float)now > (float)lastHitEffectTime + hitEffectInterval * 1000.0f)
    {
        lastHitEffectTime = now;
        const float angles[3] = {actor->transform.angles.x, actor->transform.angles.y,
                                 actor->transform.angles.z};
        Spawn(actor, hitEffect, hitPoint, angles);
    }
}

void ActorAIBeam::EmitEndEffect(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    int n = points.Count();
    if (stage == nullptr || n == 0 || endEffect == nullptr || !(endEffectInterval > 0.00001f))
    {
        return;
    }
    uint32_t now = stage->GetTime();
    if (!((float)now > (float)lastEndEffectTime + endEffectInterval * 1000.0f))
    {
        return;
    }
    lastEndEffectTime = now;
    const Vector3& to = points[n - 1].end;
    // The effect is turned along the last stretch of the beam. A single point has no predecessor,
    // so the direction is taken from the actor's position.
    Vector3 from = n >= 2 ? points[n - 2].end : actor->transform.worldPosition;
    const float angles[3] = {0.0f, 0.0f, atan2f(to.y - from.y, to.x - from.x)};
    Spawn(actor, endEffect, to, angles);
}

void ActorAIBeam::UpdateFacing(SOActor* actor, ActorInput* input, float dt)
{
    (void)input;
    if (actor == nullptr || !actor->IsLive() || !actor->IsAlive())
    {
        return;
    }
    float current = actor->transform.GetWorldAngle();
    float next = ActorAIProjectile::TurnTowardsFlight(current, actor->velocity, dt);
    actor->transform.SetAngle(actor->transform.GetAngle() + (next - current));
}

// The beam is placed on its owner by OnThink, so it adds no acceleration of its own.
Vector3 ActorAIBeam::ComputeAcceleration(SOActor* actor, const ActorInput* input)
{
    (void)actor, (void)input;
    return Vector3{};
}

// Contacts of the beam actor's body count for nothing, here and in OnCollision: hits come from the
// raycasts along the points.
bool ActorAIBeam::OnHitTarget(SOActor* actor, SOActor* target)
{
    (void)actor, (void)target;
    return false;
}

void ActorAIBeam::OnCollision(SOActor* actor, ActorContact* contact)
{
    (void)actor, (void)contact;
}

void ActorAIBeam::OnMessage(SOActor* actor, const StageMessage& message)
{
    ActorAIBehavioral::OnMessage(actor, message);
    // Zero means no command, and stopping here keeps it from matching a command word that is
    // itself zero.
    if (actor == nullptr || message.command == 0)
    {
        return;
    }
    if (message.command == g_commandWords.self_destruct)
    {
        retracting = true;
        // OnThink can queue self_destruct on several updates, so an actor already dying is not
        // killed a second time.
        if (actor->IsLive() && !actor->IsDying())
        {
            if (Stage* stage = Actors_GetStage(actor))
            {
                stage->KillActor(actor);
            }
        }
    }
    else if (message.command == g_commandWords.beam_shutdown)
    {
        // Unlike self_destruct, this leaves the actor alive, so the beam can first draw in and
        // then end through OnThink.
        retracting = true;
    }
}
