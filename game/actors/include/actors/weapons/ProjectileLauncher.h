// The one way projectiles come into being: weapons, turrets, death fragments and scripts describe a volley in
// a ProjectileShot and hand it with the shooting actor to ProjectileLauncher::Fire.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "cv/Vector3.h"

class ActorType;
class SOActor;

// A volley as the caller describes it; the launcher only reads it. The weapon-only fields (clip, interval,
// ammunition, reload) ride along so that a weapon keeps one record per shot.
struct ProjectileShot
{
    ActorType* projectileType = nullptr;
    float damageMultiplier = 1.0f;
    int32_t clipSize = 20;
    float shotInterval = 0.5f;
    int32_t projectilesPerShot = 1;
    int32_t backwardProjectiles = 0;
    // Radians.
    float accuracySpread = 0.1f;
    float projectileSpread = 0.0f;
    // World units per second.
    float projectileSpeed = 500.0f;
    int32_t ammoCostPerShot = 0;
    float angleOffset = 0.0f;
    bool alwaysShootTowardsTarget = false;
    int32_t maxBounces = 0;
    bool pierceDestructibleActors = false;
    bool reduceDamageAfterPiercing = false;
    float reloadTime = 0.5f;
    // Empty: the shooter's own frame turned by its world angle, 40 units up.
    String boneName{"muzzle"};
};

// Stateless: holders keep one as a member, others make one on the spot.
class ProjectileLauncher
{
  public:
    ProjectileLauncher() = default;
    void Update(float dt) { (void)dt; }

    // One volley: the forward projectiles, then the backward ones, all sharing one accuracy deviation.
    void Fire(SOActor* shooter, const ProjectileShot& shot);
    // Index k >= 0 for the k-th forward projectile, -1 - j for the j-th backward one; null when nothing was
    // launched (no type, launch point at z >= -10, the stage refused).
    SOActor* LaunchOne(SOActor* shooter, const ProjectileShot& shot, const Vector3& volleyDeviation,
                       int index);
    // The sum of both deviations (shot frame: +y the heading, x sideways, z vertical) turned so that +y
    // points along the heading angle, normalised (zero stays zero).
    static Vector3 ComputeDirection(const Vector3& volleyDeviation, const Vector3& ownDeviation,
                                    float heading);
    // A random deviation within the spread (clamped to +-pi/2), vertical part at most 0.2; (0, 1, 0) for a
    // spread below 0.000001 in magnitude.
    static Vector3 ConeDeviation(float spread);
    // Where the fan puts projectile n of count (count >= 2): 0 .. 1 across the fan, jittered.
    static float FanPosition(int n, int count);
};
