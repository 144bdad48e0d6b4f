/*
 * Steers an actor straight at player 0 by writing the offset between their world positions into
 * the input, in place of the GameActorAI think step, whose perk and lifetime work does not run
 * here.
 */
#include "actors/brains/ActorAISimpleChasePlayer.h"

#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"

ActorAISimpleChasePlayer::ActorAISimpleChasePlayer(const char* name) : GameActorAI(name) {}

ActorAI* ActorAISimpleChasePlayer::Clone() const
{
    ActorAISimpleChasePlayer* clone = new ActorAISimpleChasePlayer(name.CStr());
    CopyBaseTo(clone);
    clone->enabled = enabled;
    clone->has_line_of_sight = has_line_of_sight;
    clone->spawn_time = spawn_time;
    clone->time_to_live = time_to_live;
    clone->aura_flags = aura_flags;
    return clone;
}

void ActorAISimpleChasePlayer::OnGameStart(SOActor* actor)
{
    if (actor != nullptr)
    {
        actor->SetAwake(1);
    }
}

void ActorAISimpleChasePlayer::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    (void)dt, (void)timeScale;
    SOActor* player = ActorRules_GetPlayerActiveActor(0);
    if (actor == nullptr || input == nullptr || player == nullptr)
    {
        return;
    }
    const Vector3& to = player->transform.worldPosition;
    const Vector3& from = actor->transform.worldPosition;
    // The offset is not normalised: from (0, 0, 0) to (300, 400, 0) the movement has length 500,
    // and it shrinks as the actor closes in.
    input->movement = Vector3{to.x - from.x, to.y - from.y, to.z - from.z};
}
