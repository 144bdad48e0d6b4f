/*
 * Lists behavior classes by name in a table built at compile time, and offers it in three ways: as
 * a read-only span, as creation by name, and as bulk registration. An entry holds a function that
 * makes the object, so listing or searching the table constructs no behavior. New classes are
 * added as one row, and the row's place decides the order in which registration visits it.
 */
#include "actors/behaviors/BehaviorTable.h"

#include "actors/behaviors/AIBehaviorAbility.h"
#include "actors/behaviors/AIBehaviorAreaHeal.h"
#include "actors/behaviors/AIBehaviorChargeAttack.h"
#include "actors/behaviors/AIBehaviorChaseTarget.h"
#include "actors/behaviors/AIBehaviorCollectible.h"
#include "actors/behaviors/AIBehaviorDig.h"
#include "actors/behaviors/AIBehaviorGroupSteering.h"
#include "actors/behaviors/AIBehaviorHazards.h"
#include "actors/behaviors/AIBehaviorMeleeAttack.h"
#include "actors/behaviors/AIBehaviorPlayer.h"
#include "actors/behaviors/AIBehaviorSeekTarget.h"
#include "actors/behaviors/AIBehaviorShooters.h"
#include "actors/behaviors/AIBehaviorSpawner.h"
#include "actors/behaviors/AIBehaviorStatue.h"
#include "actors/behaviors/AIBehaviorSummoningProtection.h"
#include "actors/behaviors/AIBehaviorTeleport.h"
#include "actors/behaviors/AIBehaviorTimescope.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ClassTable.h"
#include "actors/weapons/AIBehaviorBeamWeapon.h"
#include "actors/weapons/AIBehaviorProjectileWeapon.h"

namespace
{
template <typename T> constexpr BehaviorClass Behavior(const char* name)
{
    // Stores the address of the maker, not an object; this is what allows the table to be
    // constexpr. T is created through an AIBehavior pointer, so it must derive from that class.
    return {name, &ClassTable_Make<AIBehavior, T>};
}

// In registration order, which is the order the actor type editor lists them in.
constexpr BehaviorClass kBehaviors[] = {
    Behavior<AIBehaviorAvoidFriends>("AvoidFriends"),
    Behavior<AIBehaviorSeekEnemies>("SeekEnemies"),
    Behavior<AIBehaviorSeekMonsters>("SeekMonsters"),
    Behavior<AIBehaviorChaseTarget>("ChaseTarget"),
    Behavior<AIBehaviorMeleeAttack>("MeleeAttack"),
    Behavior<AIBehaviorPlayer>("Player"),
    Behavior<AIBehaviorProjectileWeapon>("ProjectileWeapon"),
    Behavior<AIBehaviorShooterAttack>("ShooterAttack"),
    Behavior<AIBehaviorStatue>("Statue"),
    Behavior<AIBehaviorAbility>("Ability"),
    Behavior<AIBehaviorFlanking>("Flanking"),
    Behavior<AIBehaviorSwarm>("Swarm"),
    Behavior<AIBehaviorSpawnOnDeath>("SpawnOnDeath"),
    Behavior<AIBehaviorTeleport>("Teleport"),
    Behavior<AIBehaviorAreaDamage>("AreaDamage"),
    Behavior<AIBehaviorAreaHeal>("AreaHeal"),
    Behavior<AIBehaviorExplodeOnDeath>("ExplodeOnDeath"),
    Behavior<AIBehaviorFragmentsOnDeath>("FragmentsOnDeath"),
    Behavior<AIBehaviorCollectible>("Collectible"),
    Behavior<AIBehaviorCollector>("Collector"),
    Behavior<AIBehaviorMoveTowards>("MoveTowards"),
    Behavior<AIBehaviorBeamWeapon>("BeamWeapon"),
    Behavior<AIBehaviorExplodeOnContact>("ExplodeOnContact"),
    Behavior<AIBehaviorMonsterTeleport>("MonsterTeleport"),
    Behavior<AIBehaviorChargeAttack>("ChargeAttack"),
    Behavior<AIBehaviorSpawnOnTimer>("SpawnOnTimer"),
    Behavior<AIBehaviorSwing>("Swing"),
    Behavior<AIBehaviorBreaker>("Breaker"),
    Behavior<AIBehaviorBeamerAttack>("BeamerAttack"),
    Behavior<AIBehaviorDig>("Dig"),
    Behavior<AIBehaviorSweepAttack>("SweepAttack"),
    Behavior<AIBehaviorSpawner>("Spawner"),
    Behavior<AIBehaviorTentacleAttack>("TentacleAttack"),
    Behavior<AIBehaviorTimescope>("TimeScope"),
    Behavior<AIBehaviorWeight>("Weight"),
    Behavior<AIBehaviorSpinnerProjectile>("SpinnerProjectile"),
    Behavior<AIBehaviorSummoningProtection>("SummoningProtection"),
    Behavior<AIBehaviorWhirlwind>("Whirlwind"),
    Behavior<AIBehaviorWhirlwindAttack>("WhirlwindAttack"),
};
} // namespace

std::span<const BehaviorClass> Actors_BehaviorClasses()
{
    // The span views the static array, so it stays valid for the whole run and nothing is copied.
    return kBehaviors;
}

// Each successful call makes a new object that the caller takes over. A name that is not in the
// table gives null, so the result must be checked.
AIBehavior* Actors_CreateBehavior(const char* name)
{
    const BehaviorClass* entry = ClassTable_Find(Actors_BehaviorClasses(), name);
    return entry != nullptr ? entry->create() : nullptr;
}

void Actors_RegisterBehaviors(AIBehaviorRegistry* registry)
{
    if (registry == nullptr)
    {
        return;
    }
    // Goes through the table from top to bottom, so moving a row changes the order of
    // registration.
    for (const BehaviorClass& entry : kBehaviors)
    {
        // A behavior registered earlier under the same name is kept. The test comes before
        // create(), so no object is made that nobody would take.
        if (!registry->Has(entry.name))
        {
            registry->Register(entry.create());
        }
    }
}
