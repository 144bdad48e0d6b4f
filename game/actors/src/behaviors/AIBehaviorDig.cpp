/*
 * Runs a dig cycle in which an actor sinks into the ground, hides, and comes back up beside a new
 * copy of itself. Update decides when a cycle may start and books two spawn places; from then on
 * OnMessage drives it, each command playing a step and queuing the next. The digging flag marks a
 * cycle in progress and reserved marks places still owed back, so both must be set before
 * start_dig is sent.
 */
#include "actors/behaviors/AIBehaviorDig.h"

#include <cstdlib>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/BrainSupport.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "world/Stage.h"
#include "world/StageServices.h"
#include "cv/UnsetHook.h"

namespace
{
constexpr uint32_t kHiddenFlags =
    ACTOR_FLAG_STATIC | ACTOR_FLAG_INDESTRUCTIBLE | ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS;
} // namespace

void AIBehaviorDig::Reset()
{
    digging = false;
    reserved = false;
    hidingTime = 0;
    digInterval = 0;
    Stage* stage = GetCurrentStage();
    // OnGameStart adds its delay to this time, so Reset has to run first.
    nextDigTime = stage != nullptr ? (int32_t)stage->GetTime() : 0;
}

void AIBehaviorDig::DeclareParameters()
{
    DeclareParameterInteger(&parameters, "hiding_time_max", 3000);
    DeclareParameterInteger(&parameters, "dig_interval", 8000);
}

void AIBehaviorDig::OnGameStart(SOActor* actor)
{
    (void)actor;
    hidingTime = parameters.GetInteger("hiding_time_max", hidingTime);
    digInterval = parameters.GetInteger("dig_interval", digInterval);
    float r = (float)rand() / (float)RAND_MAX;
    // Spreads the first dig over 80 to 120 percent of the interval so that actors started together
    // do not dig together. With 8000 ms the delay lies between 6400 and 9600 ms.
    nextDigTime = (int32_t)((0.8f + 0.4f * r) * (float)digInterval + (float)nextDigTime);
}

// Gives the two places back at most once per booking: reserved is cleared here, so a second call
// does nothing.
void AIBehaviorDig::ReleaseReservation()
{
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    if (reserved && CV_HookSet(services.releaseSpawns, "ActorBehaviorServices.releaseSpawns"))
    {
        services.releaseSpawns(2, false, services.user);
    }
    reserved = false;
}

void AIBehaviorDig::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    int64_t now = stage->GetTime();
    if (digging)
    {
        // Pushing the time forward during a cycle makes the next wait count from the end of the
        // dig, not from its start.
        nextDigTime = (int32_t)(now + digInterval);
        return;
    }
    if (!(now > (int64_t)nextDigTime))
    {
        return;
    }
    // Set before the checks below, so a refused attempt also waits a full interval instead of
    // asking again on the next update.
    nextDigTime = (int32_t)(now + digInterval);
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    int32_t living =
        CV_HookSet(services.getNumberOfLivingEnemies, "ActorBehaviorServices.getNumberOfLivingEnemies")
            ? services.getNumberOfLivingEnemies(services.user)
            : 0;
    // Digging starts only in a crowd of 16 or more. An unset hook counts as 0 living enemies and
    // so prevents it.
    if (!BehaviorRules_CanSpawnEnemies() || living < 16)
    {
        return;
    }
    int32_t granted = CV_HookSet(services.reserveSpawns, "ActorBehaviorServices.reserveSpawns")
                          ? services.reserveSpawns(2, false, services.user)
                          : 0;
    if (granted < 2)
    {
        // A partial grant is useless and goes straight back. ReleaseReservation does not fit here,
        // since reserved is not set yet and it returns two places, not the one granted.
        if (granted > 0 && CV_HookSet(services.releaseSpawns, "ActorBehaviorServices.releaseSpawns"))
        {
            services.releaseSpawns(granted, false, services.user);
        }
        return;
    }
    reserved = true;
    // Must be true before the command goes out, because the start_dig handler ignores an actor
    // that is not digging.
    digging = true;
    stage->SendCommand(actor, g_commandWords.start_dig);
}

void AIBehaviorDig::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    // A zero command is dropped early so that it cannot match a command word that is itself zero.
    if (actor == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    if (message.command == w.start_dig)
    {
        if (!digging)
        {
            return;
        }
        ActorTypeAnimation* digIn =
            actor->GetActorType() != nullptr ? actor->GetActorType()->FindAnimation("dig_in") : nullptr;
        if (digIn == nullptr)
        {
            // This actor digs no more; the places booked for its copy go back.
            ReleaseReservation();
            return;
        }
        actor->PlayAnimation("dig_in");
        // Fires 0.1 s before the animation ends, so a 1.5 s dig_in leads to dug_in after 1.4 s.
        stage->SendDelayedCommand(actor, actor, w.dug_in, digIn->length - 0.1f);
        actor->velocity = Vector3();
        return;
    }
    if (message.command == w.dug_in)
    {
        actor->SetFlags((actor->GetFlags() & ~(uint32_t)ACTOR_FLAG_SOLID) | kHiddenFlags);
        actor->velocity = Vector3();
        actor->SetEnabled(false);
        // hidingTime is in milliseconds and the delay in seconds: 3000 becomes 3.0.
        stage->SendDelayedCommand(actor, actor, w.start_dig_out, (float)hidingTime / 1000.0f);
        actor->PlayAnimation("hiding");
        return;
    }
    // Does not test digging, which lets a fresh copy rise through this same step.
    if (message.command == w.start_dig_out)
    {
        actor->StopAnimation("hiding", 0.0f);
        actor->PlayAnimation("dig_out");
        actor->SetFlags((actor->GetFlags() & ~(kHiddenFlags | ACTOR_FLAG_SOLID)) | ACTOR_FLAG_SOLID);
        actor->SetEnabled(true);
        stage->SendCommand(actor, w.enable);
        return;
    }
    if (message.command == w.dug_out)
    {
        if (digging)
        {
            const Vector3& p = actor->transform.worldPosition;
            // The copy appears at ground height on the same spot, turned a quarter circle away
            // from this actor.
            StageObject* made = stage->CreateActor(actor->GetActorType(), Vector3{p.x, p.y, 0.0f}, false,
                                                   actor->transform.GetWorldAngle() + 1.5707963f);
            // Comes after the creation, so the places stay booked until the copy has been made.
            ReleaseReservation();
            if (SOActor* copy = SOActor_From(made))
            {
                copy->SetEnabled(false);
                stage->SendCommand(copy, w.start_dig);
                stage->SendCommand(copy, w.start_dig_out);
                copy->StopAnimation("birth", 0.0f);
            }
        }
        stage->SendCommand(actor, w.end_dig);
        digging = false;
        return;
    }
    if (message.command == w.dealt_damage && digging)
    {
        // Without this the pending dug_in would still hide the actor after its dig was broken off.
        stage->RemoveDelayedMessage(actor, w.dug_in);
        if (stage->FindDelayedCommand(actor, w.end_dig) == nullptr)
        {
            stage->SendCommand(actor, w.end_dig);
        }
        // The cycle is over for this actor: its copy will not come, so its places go back.
        ReleaseReservation();
    }
}
