/*
 * Turns one shot into projectile actors with a position, direction, speed and merged properties.
 * Fire draws one deviation for the whole volley and calls LaunchOne for each forward and backward
 * projectile. LaunchOne takes the muzzle from a bone or the shooter's own frame, picks a heading,
 * adds the projectile's own deviation and creates the actor on the shooter's stage. Deviations are
 * vectors with y forward, x sideways and z along the world's height axis; ComputeDirection turns
 * them into world directions.
 */
#include "actors/weapons/ProjectileLauncher.h"

#include <cmath>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/KeyValueStore.h"
#include "cv/MathUtil.h"
#include "world/Stage.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// The shooter's world matrix turned once more by its world angle, its origin 40 units up its own -z.
Matrix4 OwnLaunchFrame(const SOActor* shooter)
{
    float angle = shooter->transform.GetWorldAngle();
    float c = cosf(angle);
    float s = sinf(angle);
    Matrix4 turn;
    turn.At(0, 0) = c;
    turn.At(0, 1) = -s;
    turn.At(1, 0) = s;
    turn.At(1, 1) = c;
    Matrix4 lift;
    lift.At(2, 3) = -40.0f;
    return shooter->transform.worldMatrix * turn * lift;
}
} // namespace

Vector3 ProjectileLauncher::ConeDeviation(float spread)
{
    if (fabsf(spread) < 0.000001f)
    {
        return Vector3{0.0f, 1.0f, 0.0f};
    }
    float s = Clamp(spread, -kPi / 2.0f, kPi / 2.0f);
    // g goes from s to -s as the random fraction goes from 0 to 1, and phi splits it between
    // sideways and height. With spread 0.5 and both fractions 0.25, g is 0.25 and phi a quarter
    // turn, which gives about (0, 0.97, 0.2) because the height part is capped at 0.2.
    float g = s - 2.0f * s * Actors_RandomFraction();
    float phi = 2.0f * kPi * Actors_RandomFraction();
    return Vector3{g * cosf(phi), fabsf(cosf(g)), Clamp(g, -0.2f, 0.2f) * sinf(phi)};
}

// Gives a place in the fan, from 0 at one edge to 1 at the other. The count must be at least 2,
// which LaunchOne checks, as 1 would divide by zero.
float ProjectileLauncher::FanPosition(int n, int count)
{
    float u;
    if (count == 2)
    {
        // The first of a pair flies straight; the second leans to either side with equal chance.
        u = n == 0 ? 0.5f : (Actors_RandomFraction() >= 0.5f ? 0.25f : 0.75f);
    }
    else
    {
        u = (float)n / (float)(count - 1);
    }
    if (count >= 3)
    {
        // The jitter is at most half a step either way: with 5 projectiles, n = 1 lands between
        // 0.125 and 0.375. The outer ones can leave 0..1, so LaunchOne clamps the result.
        u += (2.0f * Actors_RandomFraction() - 1.0f) * 0.5f / (float)(count - 1);
    }
    return u;
}

Vector3 ProjectileLauncher::ComputeDirection(const Vector3& volleyDeviation, const Vector3& ownDeviation,
                                             float heading)
{
    float x = volleyDeviation.x + ownDeviation.x;
    float y = volleyDeviation.y + ownDeviation.y;
    float z = volleyDeviation.z + ownDeviation.z;
    float sa = sinf(heading);
    float ca = cosf(heading);
    // Heading 0 is +x: two straight deviations add up to (0, 2, 0), become (2, 0, 0) here and are
    // then scaled to (1, 0, 0).
    Vector3 d{sa * x + ca * y, -ca * x + sa * y, z};
    float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f)
    {
        d.x /= length;
        d.y /= length;
        d.z /= length;
    }
    return d;
}

void ProjectileLauncher::Fire(SOActor* shooter, const ProjectileShot& shot)
{
    if (shooter == nullptr)
    {
        return;
    }
    // Drawn once, outside the loops, so that the volley strays as a whole.
    Vector3 volley = ConeDeviation(shot.accuracySpread);
    for (int k = 0; k < shot.projectilesPerShot; ++k)
    {
        LaunchOne(shooter, shot, volley, k);
    }
    for (int j = 0; j < shot.backwardProjectiles; ++j)
    {
        // Negative indices mark backward projectiles: j = 2 gives -3, which LaunchOne turns back
        // into n = 2 with half a turn added.
        LaunchOne(shooter, shot, volley, -1 - j);
    }
}

SOActor* ProjectileLauncher::LaunchOne(SOActor* shooter, const ProjectileShot& shot,
                                       const Vector3& volleyDeviation, int index)
{
    if (shooter == nullptr || shooter->stage == nullptr)
    {
        return nullptr;
    }
    SOActor* root = SOActor_GetRootOwner(shooter);
    Matrix4 frame =
        shot.boneName.IsEmpty() ? OwnLaunchFrame(shooter) : shooter->GetBoneTransform(shot.boneName.CStr());
    Vector3 point{frame.At(0, 3), frame.At(1, 3), frame.At(2, 3)};
    // -z is up: a muzzle at or below ten units over the ground would fire into it.
    if (point.z >= -10.0f)
    {
        return nullptr;
    }

    float offset = shot.angleOffset;
    int n = index;
    if (index < 0)
    {
        n = -1 - index;
        offset += kPi;
    }

    float heading;
    // The target is read from the root owner, as the shooter may itself belong to another actor.
    // Without one, the heading is that of the frame's y axis.
    SOActor* target =
        shot.alwaysShootTowardsTarget && root != nullptr ? root->properties.target.Get<SOActor>() : nullptr;
    if (target != nullptr)
    {
        heading =
            atan2f(target->transform.worldPosition.y - point.y, target->transform.worldPosition.x - point.x);
    }
    else
    {
        heading = atan2f(frame.At(1, 1), frame.At(0, 1));
    }

    Vector3 own = ConeDeviation(shot.projectileSpread);
    int count = shot.projectilesPerShot;
    // From two projectiles on, a flat fan replaces the random cone. Backward ones share the
    // forward count, so n can pass count - 1; clamping u puts those at the fan's edge.
    if (count >= 2)
    {
        float u = FanPosition(n, count);
        if (fabsf(shot.projectileSpread) < 0.000001f)
        {
            own = Vector3{0.0f, 1.0f, 0.0f};
        }
        else
        {
            float s = Clamp(shot.projectileSpread, -kPi / 2.0f, kPi / 2.0f);
            // With no volley deviation, the sum (sin psi, 1 + cos psi) points psi / 2 off the
            // heading, so a psi of 0.4 turns the projectile by 0.2 radians.
            float psi = s - 2.0f * s * Clamp(u, 0.0f, 1.0f);
            own = Vector3{sinf(psi), cosf(psi), 0.0f};
        }
    }

    Vector3 direction = ComputeDirection(volleyDeviation, own, heading + offset);
    float angle = atan2f(direction.y, direction.x);
    if (shot.projectileType == nullptr)
    {
        return nullptr;
    }
    SOActor* projectile = SOActor_From(shooter->stage->CreateActor(shot.projectileType, point, false, angle));
    if (projectile == nullptr)
    {
        return nullptr;
    }

    projectile->owner.Set(shooter);
    if (root != nullptr)
    {
        projectile->properties.friendGroup = root->properties.friendGroup;
    }
    // Only the starting velocity varies: for a projectileSpeed of 600 it lies between 540 and 660,
    // while maxMoveSpeed is 600.
    float speed = shot.projectileSpeed * (0.9f + 0.2f * Actors_RandomFraction());
    projectile->velocity = Vector3{direction.x * speed, direction.y * speed, direction.z * speed};
    projectile->properties.maxMoveSpeed = shot.projectileSpeed;
    projectile->properties.moveAcceleration = projectile->properties.dampeningFactor * shot.projectileSpeed;

    if (projectile->properties.customKeyValues == nullptr)
    {
        projectile->properties.customKeyValues = new KeyValueStore();
    }
    KeyValueStore* custom = projectile->properties.customKeyValues;
    // The higher count wins: 3 on the projectile and 1 on the shot leave 3.
    if (KeyValueInteger* bounces = custom->GetKeyValueInteger("max_bounces"))
    {
        bounces->value = bounces->value > shot.maxBounces ? bounces->value : shot.maxBounces;
    }
    else
    {
        custom->SetInteger("max_bounces", shot.maxBounces);
    }
    // Absent flags stay absent: the projectile's brain adds them as false.
    if (KeyValueBoolean* pierce = custom->GetKeyValueBoolean("pierce_destructible_actors"))
    {
        // A shot can switch the flag on but not off.
        pierce->value = pierce->value || shot.pierceDestructibleActors;
    }
    if (KeyValueBoolean* reduce = custom->GetKeyValueBoolean("reduce_damage_after_piercing"))
    {
        reduce->value = reduce->value || shot.reduceDamageAfterPiercing;
    }

    projectile->properties.damage *= shot.damageMultiplier;
    projectile->keyValues.SetFloat("damage_multiplier", shot.damageMultiplier);
    // Perks come last, so that they meet a projectile whose owner, friend group, velocity and
    // multiplied damage are already set.
    ActorRules_ApplyPerksToProjectile(projectile);
    return projectile;
}
