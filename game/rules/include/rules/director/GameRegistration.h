// The game's brains, behaviours and renderers, registered by the game's listener at the framework's
// registration steps, from the actors layer's class tables (BrainTable.h, BehaviorTable.h, RendererTable.h).
#pragma once

class ActorAIRegistry;
class AIBehaviorRegistry;
class ActorRendererRegistry;

// The brain table's game brains, then every behaviour of the behaviour table, each in its table's order; a
// name already registered is not added again.
void Rules_RegisterGameActorAIs(ActorAIRegistry* brains, AIBehaviorRegistry* behaviors);
// The renderer table's game renderers, in its order; a name already registered is not added again.
void Rules_RegisterGameRenderers(ActorRendererRegistry* renderers);
