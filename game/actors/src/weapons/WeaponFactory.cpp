/*
 * Makes weapon brains, behaviours and renderers by name and fills the registries with one of each
 * listed kind. The Create functions compare the name with fixed words and return a new object, or
 * null for a name they don't know. The Register functions walk the name lists and hand each result
 * straight to the registry, so a new kind needs both a list entry and a branch in the matching
 * Create function.
 */
#include "actors/weapons/WeaponFactory.h"

#include <cstring>

#include "actors/behaviors/AIBehaviorShooters.h"
#include "actors/render/ActorRendererProjectile.h"
#include "actors/weapons/AIBehaviorBeamWeapon.h"
#include "actors/weapons/AIBehaviorProjectileWeapon.h"
#include "actors/weapons/ActorAIBeam.h"
#include "actors/weapons/ActorAIProjectile.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorRenderer.h"

namespace
{
// Each word must match a branch of its Create function exactly, or Register would be handed null.
// "Beam" can stand for a brain and a renderer because the two go through separate functions and
// registries.
const char* const kBrains[] = {"Projectile", "Beam"};
const char* const kBehaviors[] = {"ProjectileWeapon", "BeamWeapon", "SpinnerProjectile", "ShooterAttack",
                                  "SpawnOnTimer"};
const char* const kRenderers[] = {"BitmapPlasmaProjectile", "BitmapProjectile", "Beam"};

bool Is(const char* name, const char* expected)
{
    // strcmp needs a real string, so null is ruled out first and matches nothing. Case counts:
    // "beam" finds no brain.
    return name != nullptr && strcmp(name, expected) == 0;
}
} // namespace

ActorAI* Actors_CreateWeaponBrain(const char* name)
{
    if (Is(name, "Projectile"))
    {
        return new ActorAIProjectile("Projectile");
    }
    if (Is(name, "Beam"))
    {
        return new ActorAIBeam("Beam");
    }
    return nullptr;
}

AIBehavior* Actors_CreateWeaponBehavior(const char* name)
{
    if (Is(name, "ProjectileWeapon"))
    {
        return new AIBehaviorProjectileWeapon();
    }
    if (Is(name, "BeamWeapon"))
    {
        return new AIBehaviorBeamWeapon();
    }
    if (Is(name, "SpinnerProjectile"))
    {
        return new AIBehaviorSpinnerProjectile();
    }
    if (Is(name, "ShooterAttack"))
    {
        return new AIBehaviorShooterAttack();
    }
    if (Is(name, "SpawnOnTimer"))
    {
        return new AIBehaviorSpawnOnTimer();
    }
    return nullptr;
}

ActorRenderer* Actors_CreateWeaponRenderer(const char* name)
{
    if (Is(name, "BitmapPlasmaProjectile"))
    {
        return new ActorRendererBitmapPlasmaProjectile();
    }
    if (Is(name, "BitmapProjectile"))
    {
        return new ActorRendererBitmapProjectile();
    }
    if (Is(name, "Beam"))
    {
        return new ActorRendererBeam();
    }
    return nullptr;
}

void Actors_RegisterWeaponBrains(ActorAIRegistry* registry)
{
    for (const char* name : kBrains)
    {
        // Tested before the object is made, so that a null registry leaves no brain behind that
        // nobody holds.
        if (registry != nullptr)
        {
            registry->Register(Actors_CreateWeaponBrain(name));
        }
    }
}

void Actors_RegisterWeaponBehaviors(AIBehaviorRegistry* registry)
{
    for (const char* name : kBehaviors)
    {
        if (registry != nullptr)
        {
            registry->Register(Actors_CreateWeaponBehavior(name));
        }
    }
}

void Actors_RegisterWeaponRenderers(ActorRendererRegistry* registry)
{
    for (const char* name : kRenderers)
    {
        if (registry != nullptr)
        {
            registry->Register(Actors_CreateWeaponRenderer(name));
        }
    }
}
