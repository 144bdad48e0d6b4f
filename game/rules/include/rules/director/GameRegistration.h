// The game's brains, behaviours and renderers, registered by the game's listener at the framework's
// registration steps in the fixed orders of the game's tables.
#pragma once

class ActorAIRegistry;
class AIBehaviorRegistry;
class ActorRendererRegistry;

// "Behavioral", "Player", "Projectile", "Beam", "SimpleChasePlayer", "Monster", "PlayerClone",
// "PlayerAutoCoop", then the 39 behaviours. A name no factory knows is reported; none is added twice.
void Rules_RegisterGameActorAIs(ActorAIRegistry* brains, AIBehaviorRegistry* behaviors);
// "BitmapPlasmaProjectile", "BitmapProjectile", "Beam", "CollectibleModel".
void Rules_RegisterGameRenderers(ActorRendererRegistry* renderers);
