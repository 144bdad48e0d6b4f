// Every brain class by registration name (the "ai" of an actor type's AI_PARAMETERS), in registration order:
// the framework's brains ("Null" first, the brain of types that name no registered one), then the game's.
// The framework's step, the game's listener and the test fixtures register from this one table; a new
// brain is one line in BrainTable.cpp.
#pragma once

#include <span>

#include "actors/core/ClassTable.h"

class ActorAI;
class ActorAIRegistry;

struct BrainClass
{
    const char* name;
    ActorClassStage stage;
    // A new prototype of that name; null for a class of a layer above the actors, which sets its maker with
    // Actors_SetActorAIFactory.
    ActorAI* (*create)(const char* name);
};

std::span<const BrainClass> Actors_BrainClasses();
// A class of the table's brains that lives in a layer above the actors (the benchmark brain of the
// diagnostics); its prototype is made when its stage registers.
void Actors_SetActorAIFactory(const char* name, ActorAI* (*create)());
// A new prototype of the table's class of that name (or of the factory set for it); null for other names,
// for null and for a class whose factory nobody set.
ActorAI* Actors_CreateBrain(const char* name);
// Registers, in the table's order, a prototype of every class of that stage whose name the registry does
// not hold yet. A class this build has no maker for is reported and left out, so types naming it fall
// back to "Null".
void Actors_RegisterBrains(ActorAIRegistry* registry, ActorClassStage stage);
