// Every behaviour class of the game by registration name (the node id in an actor type's AI_BEHAVIORS), in
// the order the game registers them. The game's listener and the test fixtures register from this one
// table; a new behaviour is one line in BehaviorTable.cpp.
#pragma once

#include <span>

class AIBehavior;
class AIBehaviorRegistry;

struct BehaviorClass
{
    const char* name;
    // A new prototype with its name and flags.
    AIBehavior* (*create)();
};

std::span<const BehaviorClass> Actors_BehaviorClasses();
// A new prototype of the table's class of that name; null for other names and null.
AIBehavior* Actors_CreateBehavior(const char* name);
// Registers, in the table's order, a prototype of every class whose name the registry does not hold yet.
void Actors_RegisterBehaviors(AIBehaviorRegistry* registry);
