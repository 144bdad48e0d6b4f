/*
 * Holds the table that maps brain names to constructors and fills a registry from it, one class
 * stage at a time. Actors_CreateBrain looks a name up in the table and calls its constructor. An
 * entry without one is created through a factory installed at run time with
 * Actors_SetActorAIFactory. Such a factory must be in place before Actors_RegisterBrains runs for
 * that entry's stage, or the entry is reported and left out.
 */
#include "actors/brains/BrainTable.h"

#include <cstring>

#include "actors/ActorsLog.h"
#include "actors/brains/ActorAIBehavioral.h"
#include "actors/brains/ActorAIMonster.h"
#include "actors/brains/ActorAIObstacle.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/ActorAISimpleChasePlayer.h"
#include "actors/core/ActorAI.h"
#include "actors/weapons/ActorAIBeam.h"
#include "actors/weapons/ActorAIProjectile.h"
#include "cv/Core.h"

namespace
{
template <typename T> ActorAI* MakeBrain(const char* name)
{
    return new T(name);
}

template <typename T> constexpr BrainClass Brain(const char* name, ActorClassStage stage)
{
    // Taking the address of the template instance gives each class a plain function pointer, which
    // lets the whole table be constexpr.
    return {name, stage, &MakeBrain<T>};
}

constexpr ActorClassStage kFramework = ActorClassStage::Framework;
constexpr ActorClassStage kGame = ActorClassStage::Game;

// An entry with a null constructor, such as PerformanceTestRunner, keeps its name in the table
// while its class comes from a factory.
constexpr BrainClass kBrains[] = {
    Brain<ActorAINull>("Null", kFramework),
    Brain<ActorAIBullet>("Bullet", kFramework),
    Brain<ActorAIGrenade>("Grenade", kFramework),
    Brain<ActorAIObstacle>("Obstacle", kFramework),
    Brain<ActorAIObstacleInvisibleWall>("ObstacleInvisibleWall", kFramework),
    Brain<ActorAIRotatingObstacle>("RotatingObstacle", kFramework),
    Brain<ActorAIWall>("Wall", kFramework),
    Brain<ActorAISimple>("Simple", kFramework),
    {"PerformanceTestRunner", kFramework, nullptr},
    Brain<ActorAIBehavioral>("Behavioral", kGame),
    Brain<ActorAIPlayer>("Player", kGame),
    Brain<ActorAIProjectile>("Projectile", kGame),
    Brain<ActorAIBeam>("Beam", kGame),
    Brain<ActorAISimpleChasePlayer>("SimpleChasePlayer", kGame),
    Brain<ActorAIMonster>("Monster", kGame),
    Brain<ActorAIPlayerClone>("PlayerClone", kGame),
    Brain<ActorAIPlayerAutoCoop>("PlayerAutoCoop", kGame),
};

struct ActorAIFactory
{
    const char* name = nullptr;
    ActorAI* (*create)() = nullptr;
};
// Slots fill from the front and are not emptied again, so the first null name marks the end of
// those in use.
ActorAIFactory s_factories[4];

ActorAI* CreateFromFactory(const char* name)
{
    for (const ActorAIFactory& factory : s_factories)
    {
        if (factory.name != nullptr && name != nullptr && strcmp(factory.name, name) == 0)
        {
            return factory.create();
        }
    }
    return nullptr;
}
} // namespace

std::span<const BrainClass> Actors_BrainClasses()
{
    return kBrains;
}

void Actors_SetActorAIFactory(const char* name, ActorAI* (*create)())
{
    if (name == nullptr || create == nullptr)
    {
        return;
    }
    for (ActorAIFactory& factory : s_factories)
    {
        // Installing a name again replaces its function instead of taking another slot; a fifth
        // distinct name is reported and dropped.
        if (factory.name == nullptr || strcmp(factory.name, name) == 0)
        {
            // The pointer is stored, not the text, so the caller's string must outlive the
            // factory.
            factory.name = name;
            factory.create = create;
            return;
        }
    }
    ActorsReport(CV_LOG_ERROR, "Actors: no room for the AI class '%s'.", name);
}

ActorAI* Actors_CreateBrain(const char* name)
{
    const BrainClass* entry = ClassTable_Find(Actors_BrainClasses(), name);
    if (entry == nullptr)
    {
        return nullptr;
    }
    return entry->create != nullptr ? entry->create(entry->name) : CreateFromFactory(entry->name);
}

void Actors_RegisterBrains(ActorAIRegistry* registry, ActorClassStage stage)
{
    if (registry == nullptr)
    {
        return;
    }
    for (const BrainClass& entry : kBrains)
    {
        // A name the registry already has is skipped, which keeps earlier registrations and makes
        // a repeated call harmless.
        if (entry.stage != stage || registry->Has(entry.name))
        {
            continue;
        }
        if (ActorAI* prototype = Actors_CreateBrain(entry.name))
        {
            registry->Register(prototype);
        }
        else
        {
            ActorsReport(CV_LOG_ERROR,
                         "Actors: this build has no AI '%s'; actor types naming it get \"Null\".",
                         entry.name);
        }
    }
}
