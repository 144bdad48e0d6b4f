/*
 * Creates the game's own brains and behaviors by name and registers one of each. Two name lists
 * fix which classes are registered and in what order, while the create functions map each name to
 * its class. The register functions walk the lists and hand each new object to the registry. A new
 * class therefore needs both a list entry and a branch in the matching create function.
 */
#include "actors/brains/GameBrainFactory.h"

#include <cstring>

#include "actors/behaviors/AIBehaviorChargeAttack.h"
#include "actors/behaviors/AIBehaviorChaseTarget.h"
#include "actors/behaviors/AIBehaviorMeleeAttack.h"
#include "actors/behaviors/AIBehaviorSeekTarget.h"
#include "actors/brains/ActorAIBehavioral.h"
#include "actors/brains/ActorAIMonster.h"
#include "actors/brains/ActorAISimpleChasePlayer.h"

namespace
{
// In the order of the game's registration tables.
const char* const kBrains[] = {"Behavioral", "SimpleChasePlayer", "Monster"};
const char* const kBehaviors[] = {"SeekEnemies",  "SeekMonsters", "ChaseTarget", "MeleeAttack",
                                  "Flanking",     "ChargeAttack", "Swing",       "Breaker",
                                  "BeamerAttack", "SweepAttack"};

bool Is(const char* name, const char* expected)
{
    // Checks for null first, so the create functions can be called with a null name and return
    // null.
    return name != nullptr && strcmp(name, expected) == 0;
}
} // namespace

ActorAI* Actors_CreateGameBrain(const char* name)
{
    if (Is(name, "Behavioral"))
    {
        return new ActorAIBehavioral("Behavioral");
    }
    if (Is(name, "SimpleChasePlayer"))
    {
        return new ActorAISimpleChasePlayer("SimpleChasePlayer");
    }
    if (Is(name, "Monster"))
    {
        return new ActorAIMonster("Monster");
    }
    // Names are compared exactly, case included; anything else gives null, which the caller has to
    // check.
    return nullptr;
}

// The order of the tests has no effect, since the names are all different; registration order
// comes from kBehaviors.
AIBehavior* Actors_CreateGameBehavior(const char* name)
{
    if (Is(name, "SeekEnemies"))
    {
        return new AIBehaviorSeekEnemies();
    }
    if (Is(name, "SeekMonsters"))
    {
        return new AIBehaviorSeekMonsters();
    }
    if (Is(name, "ChaseTarget"))
    {
        return new AIBehaviorChaseTarget();
    }
    if (Is(name, "Flanking"))
    {
        return new AIBehaviorFlanking();
    }
    if (Is(name, "MeleeAttack"))
    {
        return new AIBehaviorMeleeAttack();
    }
    if (Is(name, "Breaker"))
    {
        return new AIBehaviorBreaker();
    }
    if (Is(name, "Swing"))
    {
        return new AIBehaviorSwing();
    }
    if (Is(name, "ChargeAttack"))
    {
        return new AIBehaviorChargeAttack();
    }
    if (Is(name, "SweepAttack"))
    {
        return new AIBehaviorSweepAttack();
    }
    if (Is(name, "BeamerAttack"))
    {
        return new AIBehaviorBeamerAttack();
    }
    return nullptr;
}

void Actors_RegisterGameBrains(ActorAIRegistry* registry)
{
    if (registry == nullptr)
    {
        return;
    }
    for (const char* name : kBrains)
    {
        // The result is passed on without a null check, so every name in kBrains must have its
        // branch in Actors_CreateGameBrain.
        registry->Register(Actors_CreateGameBrain(name));
    }
}

void Actors_RegisterGameBehaviors(AIBehaviorRegistry* registry)
{
    if (registry == nullptr)
    {
        return;
    }
    for (const char* name : kBehaviors)
    {
        // The same rule ties kBehaviors to Actors_CreateGameBehavior: a name without a branch
        // would hand the registry a null.
        registry->Register(Actors_CreateGameBehavior(name));
    }
}
