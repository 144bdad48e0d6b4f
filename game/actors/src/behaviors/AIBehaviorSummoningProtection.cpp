/*
 * Tags an actor and makes it indestructible at game start, then removes both in an update once its
 * age exceeds the protection length, 0.75 by default.
 */
#include "actors/behaviors/AIBehaviorSummoningProtection.h"

#include "actors/brains/BrainSupport.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"

void AIBehaviorSummoningProtection::Reset()
{
    length = parameters.GetFloat("protection_length", 0.75f);
    enabled = true;
}

void AIBehaviorSummoningProtection::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "protection_length", 0.75f);
}

void AIBehaviorSummoningProtection::OnGameStart(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    actor->tags.Set(Actors_TagIndex("SUMMONING_PROTECTION"));
    actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
}

void AIBehaviorSummoningProtection::Update(SOActor* actor, float dt)
{
    (void)dt;
    if (actor == nullptr || !(actor->age > length))
    {
        return;
    }
    uint32_t tag = Actors_TagIndex("SUMMONING_PROTECTION");
    if (tag < 256)
    {
        // Each word holds 32 tags, so index 37 is bit 5 of word 1. The limit of 256 keeps the
        // index within the first eight words.
        actor->tags.words[tag >> 5] &= ~(1u << (tag & 31));
    }
    actor->SetFlags(actor->GetFlags() & ~(uint32_t)ACTOR_FLAG_INDESTRUCTIBLE);
    enabled = false;
}
