/*
 * Takes an actor through death in two steps. The first empties its hit points, spawns the effect,
 * announces the death and starts an animation while the actor stays on its stage. The second
 * handles the remaining messages, tells the AI and renderer, and deletes the actor from the stage;
 * it does nothing unless the actor is already dying.
 */
#include "actors/core/ActorDeath.h"

#include "actors/core/ActorAI.h"
#include "actors/core/ActorFrameworkListener.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "content/ParticleEffect.h"
#include "world/Stage.h"

namespace
{
// The type's death effect, with its sounds, where the actor stands (its heading negated, as the effects
// turn the other way).
void SpawnDeathEffect(SOActor* actor)
{
    ParticleEffect* effect = actor->properties.effectOnDeath;
    ParticleSystem* particles = effect != nullptr ? SOActor_GetStageParticleSystem(actor->stage) : nullptr;
    if (particles == nullptr)
    {
        return;
    }
    const Vector3& at = actor->transform.worldPosition;
    const float position[3] = {at.x, at.y, at.z};
    const float angles[3] = {actor->transform.angles.x, actor->transform.angles.y,
                             -actor->transform.GetWorldAngle()};
    ParticleEffectManager::GetInstance()->SpawnEffect(effect, particles, position, angles, 0.0f, actor, true);
}
} // namespace

void Actors_KillActor(SOActor* actor)
{
    if (actor == nullptr || actor->IsDying() || !actor->IsLive())
    {
        return;
    }
    // Children are killed before the parent is marked as dying. A child that is already dying
    // returns at the guard above.
    for (int i = 0; i < actor->GetNumberOfChildActors(); ++i)
    {
        Actors_KillActor(actor->GetChildActor(i));
    }
    if (actor->properties.hitPoints > 0.0f)
    {
        actor->properties.hitPoints = 0.0f;
    }
    if (actor->stage != nullptr)
    {
        SpawnDeathEffect(actor);
    }
    StageMessage message;
    message.command = g_commandWords.death_start;
    if (actor->stage != nullptr)
    {
        actor->stage->SendMessage(actor, message);
    }
    else
    {
        // Without a stage to deliver it, the message waits in the actor's own queue.
        actor->QueueMessage(message);
    }
    actor->StartDying();
    if (actor->ai != nullptr)
    {
        actor->ai->OnStartDying(actor);
    }
    Actors_NotifyActorKilled(actor);
    // The body plays one of its type's deaths, picked by the actor's own random value.
    ActorType* type = actor->GetActorType();
    // The message, AI and listeners have run by now, so the actor is checked again, and a death
    // animation they started is kept.
    if (type != nullptr && actor->IsLive() && actor->FindPlayingAnimationByCategory("DEATH") == nullptr)
    {
        Array<ActorTypeAnimation*> deaths = ActorAnimationList::FindAllByCategory(type->animations, "DEATH");
        if (deaths.Count() > 0)
        {
            // A random value of 0.7 with 3 deaths gives 2.1, so index 2. A value of 1.0 would give
            // 3 and is clamped to 2.
            int index = (int)(actor->randomPhase * (float)deaths.Count());
            index = index < 0 ? 0 : index >= deaths.Count() ? deaths.Count() - 1 : index;
            actor->PlayAnimation(deaths[index]->name.CStr());
        }
    }
}

void Actors_FinishDeath(SOActor* actor)
{
    if (actor == nullptr || !actor->IsDying() || !actor->IsLive())
    {
        return;
    }
    // Handlers may remove the actor, and its object may then stand for another one; a changed
    // serial reveals that.
    uint32_t serial = actor->serial;
    actor->ProcessMessages();
    if (!actor->IsLive() || actor->serial != serial)
    {
        return;
    }
    if (actor->ai != nullptr)
    {
        actor->ai->OnDeath(actor);
    }
    if (ActorRenderer* renderer = actor->GetRenderer())
    {
        renderer->OnActorRemoved(actor);
    }
    // OnDeath and the renderer ran in between, so the identity check is repeated before deleting.
    if (actor->stage != nullptr && actor->IsLive() && actor->serial == serial)
    {
        actor->stage->DeleteStageObject(actor);
    }
}
