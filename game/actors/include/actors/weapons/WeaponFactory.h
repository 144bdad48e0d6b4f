// The game's weapon brains, behaviours and renderers by registration name, so that the game's listener can
// register them in its fixed order and actor type files can name them.
#pragma once

class AIBehavior;
class AIBehaviorRegistry;
class ActorAI;
class ActorAIRegistry;
class ActorRenderer;
class ActorRendererRegistry;

// "Projectile", "Beam"; null for other names.
ActorAI* Actors_CreateWeaponBrain(const char* name);
// "ProjectileWeapon", "BeamWeapon", "SpinnerProjectile", "ShooterAttack", "SpawnOnTimer"; null for others.
AIBehavior* Actors_CreateWeaponBehavior(const char* name);
// "BitmapPlasmaProjectile", "BitmapProjectile", "Beam"; null for other names.
ActorRenderer* Actors_CreateWeaponRenderer(const char* name);
// Every class the factories above know, in the orders of the game's tables.
void Actors_RegisterWeaponBrains(ActorAIRegistry* registry);
void Actors_RegisterWeaponBehaviors(AIBehaviorRegistry* registry);
void Actors_RegisterWeaponRenderers(ActorRendererRegistry* registry);
