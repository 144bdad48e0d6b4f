#include "rules/director/GameRegistration.h"

#include <cstring>

#include "actors/behaviors/BehaviorFactory.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/GameBrainFactory.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/ActorRendererModel.h"
#include "actors/weapons/WeaponFactory.h"
#include "cv/Core.h"
#include "rules/director/QrvEmberlineListener.h"

namespace
{
const char* const kBrains[] = {"Behavioral",        "Player",  "Projectile",  "Beam",
                               "SimpleChasePlayer", "Monster", "PlayerClone", "PlayerAutoCoop"};

// The game's behaviour table, left column then right column.
const char* const kBehaviors[] = {
    "AvoidFriends",     "SeekEnemies",         "SeekMonsters",     "ChaseTarget",     "MeleeAttack",
    "Player",           "ProjectileWeapon",    "ShooterAttack",    "Statue",          "Ability",
    "Flanking",         "Swarm",               "SpawnOnDeath",     "Teleport",        "AreaDamage",
    "AreaHeal",         "ExplodeOnDeath",      "FragmentsOnDeath", "Collectible",     "Collector",
    "MoveTowards",      "BeamWeapon",          "ExplodeOnContact", "MonsterTeleport", "ChargeAttack",
    "SpawnOnTimer",     "Swing",               "Breaker",          "BeamerAttack",    "Dig",
    "SweepAttack",      "Spawner",             "TentacleAttack",   "TimeScope",       "Weight",
    "SpinnerProjectile", "SummoningProtection", "Whirlwind",       "WhirlwindAttack"};

const char* const kRenderers[] = {"BitmapPlasmaProjectile", "BitmapProjectile", "Beam", "CollectibleModel"};

bool HasBrain(const ActorAIRegistry& registry, const char* name)
{
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        const ActorAI* brain = registry.GetByIndex(i);
        if (brain != nullptr && strcmp(brain->name.CStr(), name) == 0)
        {
            return true;
        }
    }
    return false;
}

bool HasBehavior(const AIBehaviorRegistry& registry, const char* name)
{
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        const AIBehavior* behavior = registry.GetByIndex(i);
        if (behavior != nullptr && strcmp(behavior->name.CStr(), name) == 0)
        {
            return true;
        }
    }
    return false;
}

bool HasRenderer(const ActorRendererRegistry& registry, const char* name)
{
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        const ActorRenderer* renderer = registry.GetByIndex(i);
        if (renderer != nullptr && strcmp(renderer->name.CStr(), name) == 0)
        {
            return true;
        }
    }
    return false;
}

ActorAI* CreateBrain(const char* name)
{
    if (ActorAI* brain = Actors_CreateGameBrain(name))
    {
        return brain;
    }
    if (ActorAI* brain = Actors_CreatePlayerBrain(name))
    {
        return brain;
    }
    return Actors_CreateWeaponBrain(name);
}

AIBehavior* CreateBehavior(const char* name)
{
    if (AIBehavior* behavior = Actors_CreateGameBehavior(name))
    {
        return behavior;
    }
    if (AIBehavior* behavior = Actors_CreateWeaponBehavior(name))
    {
        return behavior;
    }
    if (AIBehavior* behavior = Actors_CreateMoreBehavior(name))
    {
        return behavior;
    }
    return Actors_CreatePlayerBehavior(name);
}

ActorRenderer* CreateRenderer(const char* name)
{
    if (ActorRenderer* renderer = Actors_CreateWeaponRenderer(name))
    {
        return renderer;
    }
    return ActorRenderer_CreateModelRenderer(name);
}
} // namespace

void Rules_RegisterGameActorAIs(ActorAIRegistry* brains, AIBehaviorRegistry* behaviors)
{
    for (const char* name : kBrains)
    {
        if (brains == nullptr || HasBrain(*brains, name))
        {
            continue;
        }
        if (ActorAI* brain = CreateBrain(name))
        {
            brains->Register(brain);
        }
        else
        {
            CV_Core_Log(CV_LOG_ERROR, "Game brain '%s' has no class to register.", name);
        }
    }
    for (const char* name : kBehaviors)
    {
        if (behaviors == nullptr || HasBehavior(*behaviors, name))
        {
            continue;
        }
        if (AIBehavior* behavior = CreateBehavior(name))
        {
            behaviors->Register(behavior);
        }
        else
        {
            CV_Core_Log(CV_LOG_ERROR, "Game behaviour '%s' has no class to register.", name);
        }
    }
}

void Rules_RegisterGameRenderers(ActorRendererRegistry* renderers)
{
    for (const char* name : kRenderers)
    {
        if (renderers == nullptr || HasRenderer(*renderers, name))
        {
            continue;
        }
        if (ActorRenderer* renderer = CreateRenderer(name))
        {
            renderers->Register(renderer);
        }
        else
        {
            CV_Core_Log(CV_LOG_ERROR, "Game renderer '%s' has no class to register.", name);
        }
    }
}

void QrvEmberlineListener::RegisterActorAIs()
{
    Rules_RegisterGameActorAIs(&ActorAIRegistry::Global(), &AIBehaviorRegistry::Global());
}

void QrvEmberlineListener::RegisterActorRenderers()
{
    Rules_RegisterGameRenderers(&ActorRendererRegistry::Global());
}
