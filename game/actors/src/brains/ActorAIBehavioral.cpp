/*
 * Drives an actor from its list of behaviours. Each think sums the steering of the enabled ones
 * into the input's movement, and facing falls back on that movement when no target is in sight.
 * Facing and acceleration both depend on has_line_of_sight: a seen target draws the body round,
 * and acceleration is held back while the body points away from it. Collisions turn excess speed
 * into damage, and damage dealt is reported to its target as a message.
 */
#include "actors/brains/ActorAIBehavioral.h"

#include <cmath>
#include <cstdio>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorDeath.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "world/Geometry.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
const float kPi = 3.14159265358979f;
const int kUsableBatteriesNeeded = 4;
} // namespace

ActorAIBehavioral::ActorAIBehavioral(const char* name) : GameActorAI(name) {}

ActorAIBehavioral::~ActorAIBehavioral() = default;

// Clone relies on this, so a new field of this class that should survive cloning has to be copied
// here too.
void ActorAIBehavioral::CopyBehavioralStateTo(ActorAIBehavioral* clone) const
{
    CopyBaseTo(clone);
    clone->enabled = enabled;
    clone->has_line_of_sight = has_line_of_sight;
    clone->spawn_time = spawn_time;
    clone->time_to_live = time_to_live;
    clone->aura_flags = aura_flags;
    clone->desired_angle = desired_angle;
    clone->last_hit_reaction_time = last_hit_reaction_time;
    clone->last_hit_animation = last_hit_animation;
}

ActorAI* ActorAIBehavioral::Clone() const
{
    ActorAIBehavioral* clone = new ActorAIBehavioral(name.CStr());
    CopyBehavioralStateTo(clone);
    return clone;
}

void ActorAIBehavioral::Reset()
{
    GameActorAI::Reset();
    desired_angle = 0.0f;
    last_hit_reaction_time = 0;
}

void ActorAIBehavioral::OnGameStart(SOActor* actor)
{
    GameActorAI::OnGameStart(actor);
    if (actor == nullptr)
    {
        return;
    }
    AIBehaviorList_GameStart(actor->GetBehaviors(), actor);
    actor->SetAwake(1);
}

void ActorAIBehavioral::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    GameActorAI::OnThink(actor, input, dt, timeScale);
    RunBehaviors(actor, input, dt);
}

void ActorAIBehavioral::RunBehaviors(SOActor* actor, ActorInput* input, float dt)
{
    if (actor == nullptr || input == nullptr)
    {
        return;
    }
    // Steering is added up from zero, so any movement already in the input is dropped.
    input->movement = Vector3();
    Array<AIBehavior*>& list = actor->GetBehaviors();
    for (int i = 0; i < list.Count(); ++i)
    {
        AIBehavior* behavior = list[i];
        if (behavior == nullptr || !behavior->enabled)
        {
            continue;
        }
        behavior->Update(actor, dt);
        // A behaviour switched off by its own update adds nothing more this pass.
        if (behavior->enabled && behavior->Steers())
        {
            Vector3 s = behavior->GetSteering(actor);
            input->movement.x += s.x;
            input->movement.y += s.y;
            input->movement.z += s.z;
        }
    }
    Vector3& m = input->movement;
    // Caps the sum at length 1 but leaves shorter input as it is: (1, 0, 0) plus (0, 1, 0) has
    // length 1.41 and becomes about (0.71, 0.71, 0).
    float length = sqrtf(m.x * m.x + m.y * m.y + m.z * m.z);
    if (length > 1.0f)
    {
        m.x /= length;
        m.y /= length;
        m.z /= length;
    }
    if (Actors_HasTag(actor, "USABLE"))
    {
        const ActorRulesHooks& hooks = Actors_GetRulesHooks();
        if (CV_HookSet(hooks.showTooltip, "ActorRulesHooks.showTooltip"))
        {
            // An unset count hook counts as 0 batteries, so the tooltip reads 0/4; from 4 on it
            // reads Ready.
            int count = CV_HookSet(hooks.getCollectedBatteryCount, "ActorRulesHooks.getCollectedBatteryCount")
                            ? hooks.getCollectedBatteryCount(hooks.user)
                            : 0;
            if (count < kUsableBatteriesNeeded)
            {
                char text[64];
                snprintf(text, sizeof(text), "%d/%d", count, kUsableBatteriesNeeded);
                hooks.showTooltip(actor, text, 17, 1.0f, hooks.user);
            }
            else
            {
                hooks.showTooltip(actor, "Ready", 4, 1.0f, hooks.user);
            }
        }
    }
}

// Turns faster the further off the goal is: turnSpeed when nearly aligned, twice that a quarter
// turn off, three times half a turn off. With turnSpeed 2, dt 0.1 and a difference of pi / 2 the
// step is 2 * 0.1 * 2 = 0.4 radians.
float ActorAIBehavioral::TurnTowards(float current, float goal, float turnSpeed, float dt)
{
    float difference = WrapAngle(WrapAngle(goal) - WrapAngle(current));
    float step = turnSpeed * dt * (1.0f + fabsf(difference) * 2.0f / kPi);
    return TurnAngleTowards(current, goal, fabsf(step));
}

void ActorAIBehavioral::UpdateFacing(SOActor* actor, ActorInput* input, float dt)
{
    if (actor == nullptr || !actor->IsLive() || !actor->IsAlive())
    {
        return;
    }
    float current = actor->transform.GetWorldAngle();
    desired_angle = current;
    // With neither a seen target nor movement the goal stays the current angle, so the actor does
    // not turn.
    float goal = current;
    SOActor* target = Actors_GetTarget(actor);
    if (target != nullptr && has_line_of_sight)
    {
        Vector3 d = V3Sub(target->transform.worldPosition, actor->transform.worldPosition);
        goal = atan2f(d.y, d.x);
        desired_angle = goal;
    }
    else if (input != nullptr &&
             sqrtf(input->movement.x * input->movement.x + input->movement.y * input->movement.y +
                   input->movement.z * input->movement.z) > 0.000001f)
    {
        goal = atan2f(input->movement.y, input->movement.x);
        desired_angle = goal;
    }
    float turned = TurnTowards(current, goal, actor->properties.turnSpeed, dt);
    // The angles above are world angles while angles.z belongs to the actor's own transform, so
    // the change is added instead of storing the result.
    actor->transform.angles.z += turned - current;
}

// Gives full acceleration when facing the target and none from 120 degrees off. At 60 degrees t is
// 0.5 and the factor is 1 - sin(45 degrees), about 0.29.
float ActorAIBehavioral::ComputeFacingAccelerationFactor(float angleOff)
{
    float t = fabsf(angleOff) / (2.0f * kPi / 3.0f);
    t = t > 1.0f ? 1.0f : t;
    return 1.0f - sinf(t * kPi * 0.5f);
}

Vector3 ActorAIBehavioral::ComputeAcceleration(SOActor* actor, const ActorInput* input)
{
    Vector3 a = ActorAI::ComputeAcceleration(actor, input);
    SOActor* target = Actors_GetTarget(actor);
    if (target != nullptr && has_line_of_sight)
    {
        Vector3 d = V3Sub(target->transform.worldPosition, actor->transform.worldPosition);
        float off = WrapAngle(atan2f(d.y, d.x) - actor->transform.GetWorldAngle());
        a = V3Scale(a, ComputeFacingAccelerationFactor(off));
    }
    return a;
}

// Speed hurts only above 110% of maxMoveSpeed, and never at 100 or below, however slow the actor
// normally is. A maxMoveSpeed of 200 gives a limit of 220; speed 330 then costs 110 * 10 / 220 =
// 5, times the multiplier.
float ActorAIBehavioral::ComputeCollisionDamage(float speed, float maxMoveSpeed, float multiplier)
{
    float limit = 1.1f * maxMoveSpeed;
    limit = limit > 100.0f ? limit : 100.0f;
    // Written as a negation so that a NaN speed also yields 0.
    if (!(speed > limit))
    {
        return 0.0f;
    }
    return (speed - limit) * 10.0f / limit * multiplier;
}

// Perk touch damage comes first and does not depend on what was touched. A FRIEND_OR_FOE other
// ends the rules after the grenade case, so the impact damage further down is for non-player
// movers hitting something without that flag.
void ActorAIBehavioral::ApplyContactRules(ActorContact* contact)
{
    if (contact == nullptr || contact->actor == nullptr || contact->other == nullptr)
    {
        return;
    }
    SOActor* mover = contact->actor;
    SOActor* other = contact->other;
    Stage* stage = Actors_GetStage(mover);
    // Touch damage of the mover's perks.
    if (const ModifierSet* modifiers = GetActorModifiers(mover))
    {
        float touch = modifiers->GetFloat("damage_on_touch", 0.0f);
        if (touch > 0.0f && stage != nullptr)
        {
            stage->DealDamage(mover, other, DAMAGE_TYPE_DASH, touch);
        }
    }
    if (other->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
    {
        if (Actors_HasTag(mover, "GRENADE"))
        {
            mover->velocity.x *= 0.1f;
            mover->velocity.y *= 0.1f;
            mover->SetFlags(mover->GetFlags() & ~(uint32_t)ACTOR_FLAG_SOLID);
        }
        return;
    }
    if (Actors_HasTag(mover, "PLAYER"))
    {
        return;
    }
    float speed = V3Length(mover->velocity);
    float multiplier = 1.0f;
    if (other->properties.customKeyValues != nullptr)
    {
        multiplier = other->properties.customKeyValues->GetFloat("collision_damage_multiplier", 1.0f);
    }
    float damage = ComputeCollisionDamage(speed, mover->properties.maxMoveSpeed, multiplier);
    if (damage <= 0.0f)
    {
        return;
    }
    if (stage != nullptr)
    {
        // The mover is the one hurt here: what it ran into is passed as the dealer.
        stage->DealDamage(other, mover, DAMAGE_TYPE_MISC, damage);
    }
    if (Actors_HasTag(other, "MECH_DESTRUCTIBLE"))
    {
        // The object hit can name another actor to be killed in its place. This is reached only by
        // an impact hard enough to cause damage.
        SOActor* victim = other->damageReceiver.Get<SOActor>();
        Actors_KillActor(victim != nullptr ? victim : other);
    }
}

void ActorAIBehavioral::OnCollision(SOActor* actor, ActorContact* contact)
{
    (void)actor;
    ApplyContactRules(contact);
}

void ActorAIBehavioral::OnMessage(SOActor* actor, const StageMessage& message)
{
    GameActorAI::OnMessage(actor, message);
    if (actor != nullptr && actor->GetActorType() != nullptr)
    {
        AIBehaviorList_DeliverMessage(actor->GetBehaviors(), actor, message);
    }
}

void ActorAIBehavioral::OnDealtDamage(ActorDamage* damage)
{
    GameActorAI::OnDealtDamage(damage);
    if (damage == nullptr)
    {
        return;
    }
    SOActor* target = damage->target.Get<SOActor>();
    Stage* stage = Actors_GetStage(target);
    if (target == nullptr || stage == nullptr)
    {
        return;
    }
    // The damage type travels in parameter, and ActorAIMonster::ReactToHit reads it back from
    // there, so the two have to agree.
    StageMessage message;
    message.command = g_commandWords.dealt_damage;
    message.text = Actors_GetDamageTypeName(damage->type);
    message.parameter = damage->type;
    message.amount = damage->amount;
    stage->SendMessage(target, message);
}
