// The game's spawn, pick-up, ability and remaining monster behaviours by registration name, so that the
// game's listener can register them and actor type files can name them.
#pragma once

class AIBehavior;
class AIBehaviorRegistry;

// A new prototype with its flags ("Spawner", "SpawnOnDeath", "Statue", "Collectible", "Collector", "Ability",
// "SummoningProtection", ...); null for other names.
AIBehavior* Actors_CreateMoreBehavior(const char* name);
// Registers every behaviour the factory knows, in its table's order.
void Actors_RegisterMoreBehaviors(AIBehaviorRegistry* registry);
