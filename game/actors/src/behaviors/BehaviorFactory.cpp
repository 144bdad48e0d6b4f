/*
 * Creates behaviors from a fixed table that pairs a name with a maker function. One function looks
 * up a single name, the other puts a new instance of each entry into a registry. Both read the
 * same table, so one new row serves both.
 */
#include "actors/behaviors/BehaviorFactory.h"

#include <cstring>

#include "actors/behaviors/AIBehaviorAbility.h"
#include "actors/behaviors/AIBehaviorAreaHeal.h"
#include "actors/behaviors/AIBehaviorCollectible.h"
#include "actors/behaviors/AIBehaviorDig.h"
#include "actors/behaviors/AIBehaviorGroupSteering.h"
#include "actors/behaviors/AIBehaviorHazards.h"
#include "actors/behaviors/AIBehaviorSpawner.h"
#include "actors/behaviors/AIBehaviorStatue.h"
#include "actors/behaviors/AIBehaviorSummoningProtection.h"
#include "actors/behaviors/AIBehaviorTeleport.h"
#include "actors/behaviors/AIBehaviorTimescope.h"

namespace
{
typedef AIBehavior* (*behavior_maker_t)();

struct Entry
{
    const char* name;
    behavior_maker_t make;
};

// Gives each type a plain function of the same signature, so the table can hold them. T needs a
// default constructor and must derive from AIBehavior.
template <typename T> AIBehavior* Make()
{
    return new T();
}

// Names are what callers look up and may differ from the class: AIBehaviorTimescope is found as
// "TimeScope".
const Entry kBehaviors[] = {
    {"Collectible", Make<AIBehaviorCollectible>},
    {"Collector", Make<AIBehaviorCollector>},
    {"Spawner", Make<AIBehaviorSpawner>},
    {"SpawnOnDeath", Make<AIBehaviorSpawnOnDeath>},
    {"Statue", Make<AIBehaviorStatue>},
    {"Ability", Make<AIBehaviorAbility>},
    {"SummoningProtection", Make<AIBehaviorSummoningProtection>},
    {"AvoidFriends", Make<AIBehaviorAvoidFriends>},
    {"MoveTowards", Make<AIBehaviorMoveTowards>},
    {"Swarm", Make<AIBehaviorSwarm>},
    {"Dig", Make<AIBehaviorDig>},
    {"MonsterTeleport", Make<AIBehaviorMonsterTeleport>},
    {"Teleport", Make<AIBehaviorTeleport>},
    {"Whirlwind", Make<AIBehaviorWhirlwind>},
    {"WhirlwindAttack", Make<AIBehaviorWhirlwindAttack>},
    {"ExplodeOnContact", Make<AIBehaviorExplodeOnContact>},
    {"ExplodeOnDeath", Make<AIBehaviorExplodeOnDeath>},
    {"Weight", Make<AIBehaviorWeight>},
    {"AreaDamage", Make<AIBehaviorAreaDamage>},
    {"TentacleAttack", Make<AIBehaviorTentacleAttack>},
    {"AreaHeal", Make<AIBehaviorAreaHeal>},
    {"FragmentsOnDeath", Make<AIBehaviorFragmentsOnDeath>},
    {"TimeScope", Make<AIBehaviorTimescope>},
};
} // namespace

// The comparison is exact, including case. Each hit returns a new object that the caller takes
// over; a null or unknown name gives null.
AIBehavior* Actors_CreateMoreBehavior(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const Entry& entry : kBehaviors)
    {
        if (strcmp(entry.name, name) == 0)
        {
            return entry.make();
        }
    }
    return nullptr;
}

void Actors_RegisterMoreBehaviors(AIBehaviorRegistry* registry)
{
    if (registry == nullptr)
    {
        return;
    }
    for (const Entry& entry : kBehaviors)
    {
        // Registers without asking whether the name is already present.
        registry->Register(entry.make());
    }
}
