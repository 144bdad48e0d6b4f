/*
 * Connects the actor module's brains, behaviors and renderers to the registries the game uses. The
 * two free functions fill whichever registries they are handed, and the DirectorListener methods
 * call them with the global ones, choosing the Game class stage for brains and renderers.
 */
#include "rules/director/GameRegistration.h"

#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/BrainTable.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/RendererTable.h"
#include "rules/director/DirectorListener.h"

void Rules_RegisterGameActorAIs(ActorAIRegistry* brains, AIBehaviorRegistry* behaviors)
{
    Actors_RegisterBrains(brains, ActorClassStage::Game);
    Actors_RegisterBehaviors(behaviors);
}

void Rules_RegisterGameRenderers(ActorRendererRegistry* renderers)
{
    Actors_RegisterRenderers(renderers, ActorClassStage::Game);
}

void DirectorListener::RegisterActorAIs()
{
    Rules_RegisterGameActorAIs(&ActorAIRegistry::Global(), &AIBehaviorRegistry::Global());
}

void DirectorListener::RegisterActorRenderers()
{
    Rules_RegisterGameRenderers(&ActorRendererRegistry::Global());
}
