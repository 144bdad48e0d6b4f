/*
 * Lets the stage's movement step drive actors it knows only as StageObject. A call narrows the
 * object with SOActor_From and then hands the work to the actor, its brain, its renderer, its
 * collider or the death code. Where the object is no actor or has no brain, queries give a neutral
 * answer and notifications do nothing, so plain stage objects can go through the same step.
 * Contacts and damage are copied into the actor layer's own records first, and an answer the stage
 * needs is copied back by hand.
 */
#include "actors/core/ActorMotionServices.h"

#include "actors/collision/ActorPushApart.h"
#include "actors/core/ActorAI.h"
#include "actors/core/ActorDeath.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorFlags.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "world/PhysicsMaterial.h"

namespace
{
// The brain's contact record from the stage's, and the brain's answer back.
ActorContact ToActorContact(const StageContact& contact)
{
    ActorContact c;
    c.actor = SOActor_From(contact.actor);
    c.other = SOActor_From(contact.other);
    // The stage's own decision is the starting value, so a brain that leaves respond alone changes
    // nothing.
    c.respond = contact.resolve;
    c.point = contact.point;
    c.normal = contact.normal;
    return c;
}
} // namespace

// Fills the state with pointers into the actor instead of copies, so what the stage writes through
// them changes the actor at once. They must not be used after the actor is gone. On false the
// state is left as it was; an actor without a type counts as having no state.
bool ActorMotionServices::GetState(StageObject* object, StageActorState* state)
{
    SOActor* actor = SOActor_From(object);
    if (actor == nullptr || actor->type == nullptr || state == nullptr)
    {
        return false;
    }
    ActorProperties& p = actor->properties;
    state->lifeState = &actor->lifeState;
    state->stateProgress = &actor->stateProgress;
    state->seconds = &actor->age;
    state->velocity = &actor->velocity;
    state->moveInput = &actor->input.movement;
    state->previousTransform = &actor->previousTransform;
    state->flags = &p.flags;
    state->hitPoints = &p.hitPoints;
    state->maxHitPoints = &p.maxHitPoints;
    state->mass = &p.mass;
    state->restitution = &p.restitutionCoefficient;
    state->damage = &p.damage;
    state->awakeFlags = &actor->awakeFlags;
    state->awakeUntil = &actor->awakeUntil;
    state->deathCommand = &p.dyingCommand;
    state->deathTime = &p.dyingTime;
    state->sunk = &p.sunk;
    state->owner = &actor->owner;
    state->damageRedirect = &actor->damageReceiver;
    return true;
}

bool ActorMotionServices::IsAlwaysActive(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->ai != nullptr && actor->ai->IsAlwaysActive();
}

void ActorMotionServices::Think(StageObject* object, float dt)
{
    SOActor* actor = SOActor_From(object);
    if (actor != nullptr && actor->ai != nullptr)
    {
        // The step goes in unscaled with the time scale beside it, unlike UpdateVisuals, which
        // multiplies the two itself.
        actor->ai->OnThink(actor, &actor->input, dt, actor->timeScale);
    }
}

void ActorMotionServices::ProcessMessages(StageObject* object)
{
    if (SOActor* actor = SOActor_From(object))
    {
        actor->ProcessMessages();
    }
}

void ActorMotionServices::UpdateAnimations(StageObject* object, float dt)
{
    if (SOActor* actor = SOActor_From(object))
    {
        actor->UpdateAnimations(dt);
    }
}

// Poses an actor that PrepareDraw did not reach since the last call, so its bones keep moving
// while it is off screen. The owner's UpdatePose recurses into its props, which is why props are
// left out here.
void ActorMotionServices::PoseIfUndrawn(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    if (actor == nullptr)
    {
        return;
    }
    // A prop is posed by its owner.
    if (!actor->drawPrepared && !actor->HasFlags(ACTOR_FLAG_PROP))
    {
        actor->UpdatePose();
    }
    // Cleared for props and drawn actors too; a flag left set would keep the actor from being
    // posed once it stops being drawn.
    actor->drawPrepared = false;
}

void ActorMotionServices::OnBirth(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    if (actor != nullptr && actor->ai != nullptr)
    {
        actor->ai->OnBirth(actor);
    }
}

void ActorMotionServices::PreMove(StageObject* object, float* dt)
{
    SOActor* actor = SOActor_From(object);
    if (actor != nullptr && actor->ai != nullptr)
    {
        // The step is passed by pointer, so the brain can shorten or stretch the time the actor
        // moves by.
        actor->ai->PreMove(actor, dt);
    }
}

void ActorMotionServices::UpdateFacing(StageObject* object, float dt)
{
    SOActor* actor = SOActor_From(object);
    if (actor != nullptr && actor->ai != nullptr)
    {
        actor->ai->UpdateFacing(actor, &actor->input, dt);
    }
}

Vector3 ActorMotionServices::ComputeAcceleration(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->ai != nullptr ? actor->ai->ComputeAcceleration(actor, &actor->input)
                                                    : Vector3();
}

namespace
{
ActorDamage ToActorDamage(const DamageRecord& record)
{
    ActorDamage damage;
    damage.time = record.time;
    damage.type = record.type;
    damage.amount = record.amount;
    damage.target = record.target;
    damage.source = record.source;
    return damage;
}
} // namespace

void ActorMotionServices::SetLastDamage(StageObject* object, const DamageRecord& record)
{
    if (SOActor* actor = SOActor_From(object))
    {
        actor->lastDamage = ToActorDamage(record);
    }
}

// Lets the dealer's brain change how much damage is done. It works on a copy and just the amount
// travels back: if the record holds 40 and the brain makes it 60, the stage reads 60, while a
// changed type or target would be lost.
void ActorMotionServices::OnDealtDamage(StageObject* object, DamageRecord* record)
{
    SOActor* actor = SOActor_From(object);
    if (actor == nullptr || record == nullptr || actor->ai == nullptr)
    {
        return;
    }
    ActorDamage damage = ToActorDamage(*record);
    actor->ai->OnDealtDamage(&damage);
    record->amount = damage.amount;
}

// Reports the first animation layer of category DEATH that has not been stopped. Both output
// pointers must be valid, since they are written without a test; on false they are left untouched,
// so the caller has to look at the result first.
bool ActorMotionServices::GetDeathAnimation(StageObject* object, float* played, float* length)
{
    SOActor* actor = SOActor_From(object);
    if (actor == nullptr)
    {
        return false;
    }
    for (const ActorAnimationPlayback& playback : actor->animations)
    {
        if (!playback.stopped && playback.entry != nullptr && playback.entry->category.Equals("DEATH"))
        {
            *played = playback.GetElapsedSeconds();
            *length = playback.GetDuration();
            return true;
        }
    }
    return false;
}

void ActorMotionServices::OnGroundCollision(StageObject* object, const Vector3& normal)
{
    SOActor* actor = SOActor_From(object);
    if (actor != nullptr && actor->ai != nullptr)
    {
        // The ground is no actor, so the contact names no other party, and the actor's own
        // position stands in for the point of contact.
        ActorContact contact;
        contact.actor = actor;
        contact.point = actor->transform.position;
        contact.normal = normal;
        actor->ai->OnGroundCollision(actor, &contact);
    }
}

void ActorMotionServices::OnCollision(StageObject* object, StageContact* contact)
{
    SOActor* actor = SOActor_From(object);
    if (actor == nullptr || actor->ai == nullptr || contact == nullptr)
    {
        return;
    }
    ActorContact c = ToActorContact(*contact);
    actor->ai->OnCollision(actor, &c);
    // Carries the brain's verdict back: if it set respond to false, the stage finds resolve false
    // when this returns.
    contact->resolve = c.respond;
}

void ActorMotionServices::OnMaterialContact(StageObject* object, StageObject* other,
                                            const StageContact& contact)
{
    SOActor* mover = SOActor_From(object);
    SOActor* hit = SOActor_From(other);
    // Both actors need a material, although it is the struck actor's material that reacts; the
    // mover's is just a condition.
    if (mover == nullptr || hit == nullptr || mover->properties.physicsMaterial == nullptr ||
        hit->properties.physicsMaterial == nullptr)
    {
        return;
    }
    // The velocity the mover hit with: its reflection comes after.
    hit->properties.physicsMaterial->React(hit, mover, mover->velocity, contact.point, contact.normal);
}

// Without an actor or a brain to object, the answer is yes. The other object may be no actor, in
// which case the brain is given null for it.
bool ActorMotionServices::CollidesWith(StageObject* object, StageObject* other)
{
    SOActor* actor = SOActor_From(object);
    return actor == nullptr || actor->ai == nullptr || actor->ai->CollidesWith(actor, SOActor_From(other));
}

void ActorMotionServices::OnHit(StageObject* object, StageObject* projectile, StageContact* contact)
{
    SOActor* actor = SOActor_From(object);
    if (actor == nullptr || actor->ai == nullptr || contact == nullptr)
    {
        return;
    }
    ActorContact c = ToActorContact(*contact);
    actor->ai->OnHit(actor, SOActor_From(projectile), &c);
}

// The opposite default to CollidesWith: without a brain the answer is no.
bool ActorMotionServices::OnHitTarget(StageObject* object, StageObject* target)
{
    SOActor* actor = SOActor_From(object);
    return actor != nullptr && actor->ai != nullptr && actor->ai->OnHitTarget(actor, SOActor_From(target));
}

// The game listener can forbid a pair, but it is asked only when both objects are actors;
// otherwise they collide.
bool ActorMotionServices::ShouldActorsCollide(StageObject* object, StageObject* other)
{
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    SOActor* a = SOActor_From(object);
    SOActor* b = SOActor_From(other);
    return listener == nullptr || a == nullptr || b == nullptr || listener->ShouldActorsCollide(a, b);
}

void ActorMotionServices::PushApart(StageObject* object, StageObject* other)
{
    PushActorsApart(SOActor_From(object), SOActor_From(other));
}

void ActorMotionServices::Kill(StageObject* object)
{
    Actors_KillActor(SOActor_From(object));
}

void ActorMotionServices::FinishDeath(StageObject* object)
{
    Actors_FinishDeath(SOActor_From(object));
}

// The renderer decides when the death has played out. With no renderer there is nothing to wait
// for, so the answer is true at once and the dying actor is not held back.
bool ActorMotionServices::IsDeathFinished(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    ActorRenderer* renderer = actor != nullptr ? actor->GetRenderer() : nullptr;
    return renderer == nullptr || renderer->IsDeathFinished(actor);
}

// Works in the ground plane: the centre's z is dropped and the push has z 0, so the actor is never
// moved up or down by it. The push is written only when the result is true.
bool ActorMotionServices::PushOutCircle(StageObject* object, const Vector3& centre, float radius,
                                        Vector3* push)
{
    SOActor* actor = SOActor_From(object);
    if (actor == nullptr || actor->collider == nullptr || push == nullptr)
    {
        return false;
    }
    Vector2 c;
    c.x = centre.x;
    c.y = centre.y;
    Vector2 out;
    if (!actor->collider->PushOutCircle(c, radius, &out))
    {
        return false;
    }
    *push = Vector3{out.x, out.y, 0.0f};
    return true;
}

ActorMotionServices* Actors_GetMotionServices()
{
    // One shared instance, built on the first call and never to be deleted by the caller.
    static ActorMotionServices services;
    return &services;
}
