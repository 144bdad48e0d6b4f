// The game's monster-side brains and behaviours by registration name, so that the game's listener can
// register every class in its fixed order and actor type files can name them.
#pragma once

class ActorAI;
class AIBehavior;
class ActorAIRegistry;
class AIBehaviorRegistry;

// A new prototype of that name ("Behavioral", "Monster", "SimpleChasePlayer"), null for other names.
ActorAI* Actors_CreateGameBrain(const char* name);
// A new prototype with its flags ("SeekEnemies", "SeekMonsters", "ChaseTarget", "Flanking", "MeleeAttack",
// "Breaker", "Swing", "ChargeAttack", "SweepAttack", "BeamerAttack"), null for other names.
AIBehavior* Actors_CreateGameBehavior(const char* name);
// Registers every brain / behaviour the two factories above know, in their orders of the game's tables.
void Actors_RegisterGameBrains(ActorAIRegistry* registry);
void Actors_RegisterGameBehaviors(AIBehaviorRegistry* registry);
