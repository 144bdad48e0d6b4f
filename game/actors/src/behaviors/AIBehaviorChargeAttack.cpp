/*
 * Runs three attack behaviours that drive themselves with command words sent to their own actor.
 * The charge waits in Update for range and cooldown, then goes from crouch to rush to end inside
 * OnMessage, with delayed commands as its clock. The sweep keeps its phases in Update and uses
 * messages only to learn whether the target is in sight. The beamer loops: Update queues a delayed
 * start, its handler queues the end, and the end lets Update queue again.
 */
#include "actors/behaviors/AIBehaviorChargeAttack.h"

#include <cmath>
#include <cstdlib>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "world/Geometry.h"
#include "world/Stage.h"

namespace
{
const float kPi = 3.14159265358979f;

float RandomDirection()
{
    return (float)rand() / 1073741824.0f - 1.0f >= 0.0f ? 1.0f : -1.0f;
}

ActorTypeAnimation* FindTypeAnimation(SOActor* actor, const char* name)
{
    return actor != nullptr && actor->GetActorType() != nullptr ? actor->GetActorType()->FindAnimation(name)
                                                                : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// ChargeAttack

AIBehaviorChargeAttack::AIBehaviorChargeAttack()
    : AIBehaviorWithState("ChargeAttack", FLAG_STEERING | FLAG_MESSAGES)
{
}

void AIBehaviorChargeAttack::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "damage", 10.0f);
    DeclareParameterFloat(&parameters, "charge_minimum_range", 120.0f);
    DeclareParameterFloat(&parameters, "charge_maximum_range", 600.0f);
}

void AIBehaviorChargeAttack::Reset()
{
    next_charge_time = 0;
    busy = false;
    armed = false;
    line_of_sight = false;
    damage = 0.0f;
    // With both limits at 0 the range test in Update cannot pass, so no charge starts before
    // OnGameStart has read the parameters.
    charge_minimum_range = 0.0f;
    charge_maximum_range = 0.0f;
}

void AIBehaviorChargeAttack::OnGameStart(SOActor* actor)
{
    damage = parameters.GetFloat("damage", 10.0f);
    charge_minimum_range = parameters.GetFloat("charge_minimum_range", 120.0f);
    charge_maximum_range = parameters.GetFloat("charge_maximum_range", 600.0f);
    // The first charge is held back by a random 500 to 1999 ms, so actors that start together do
    // not all charge together.
    next_charge_time = Actors_Now(actor) + 500 + (int32_t)((double)rand() / 2147483648.0 * 1500.0);
}

void AIBehaviorChargeAttack::Update(SOActor* actor, float dt)
{
    (void)dt;
    SOActor* target = Actors_GetTarget(actor);
    if (target == nullptr || busy)
    {
        return;
    }
    float d = Actors_GetDistanceToActor(actor, target);
    int32_t now = Actors_Now(actor);
    if (charge_minimum_range < d && d < charge_maximum_range && now > next_charge_time)
    {
        // The cooldown moves on before the command goes out, so a crouch that comes to nothing,
        // for example because the type has no crouch animation, is tried again after 2000 ms and
        // not on the next tick.
        next_charge_time = now + 2000;
        Actors_SendCommand(actor, g_commandWords.crouch);
    }
}

// Takes the charge one step further per command: crouch, charge_start, charge, charge_end. busy
// covers the whole run, while armed lasts from crouch to charge and marks the part in which the
// attack can still be called off. This class sends the other three itself but only reacts to
// charge.
void AIBehaviorChargeAttack::OnMessage(SOActor* actor, const StageMessage& message)
{
    const CommandWords& w = g_commandWords;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    uint16_t word = message.command;
    if (word == w.crouch)
    {
        if (ActorTypeAnimation* crouch = FindTypeAnimation(actor, "crouch"))
        {
            stage->SendDelayedCommand(actor, actor, w.charge_start, crouch->length * 0.5f);
            actor->PlayAnimation("lurk");
            actor->PlayAnimation("crouch");
            busy = true;
            armed = true;
        }
    }
    else if (word == w.charge_start)
    {
        if (ActorTypeAnimation* charge = FindTypeAnimation(actor, "charge"))
        {
            stage->SendDelayedCommand(actor, actor, w.charge_end, charge->length);
            actor->PlayAnimation("charge");
        }
    }
    else if (word == w.charge)
    {
        // A charge command that arrives after an abort finds busy cleared and gives no speed.
        if (busy)
        {
            // The rush keeps its speed through collisions.
            actor->collisionMomentumFactor = 1.0f;
            float angle = actor->transform.GetWorldAngle();
            actor->velocity = Vector3{kChargeSpeed * cosf(angle), kChargeSpeed * sinf(angle), 0.0f};
        }
        armed = false;
    }
    else if (word == w.charge_end)
    {
        actor->StopAnimation("lurk", 0.3f);
        actor->collisionMomentumFactor = 0.0f;
        // Replaces the time set in Update, so the pause of 2000 ms counts from the end of the
        // charge, however long it took.
        next_charge_time = Actors_Now(actor) + 2000;
        busy = false;
        armed = false;
    }
    else if (word == w.dealt_damage || word == w.line_of_sight_to_target)
    {
        if (word == w.line_of_sight_to_target)
        {
            line_of_sight = message.flag;
        }
        bool abort = word == w.dealt_damage || !message.flag;
        if (abort && armed)
        {
            busy = false;
            armed = false;
            // Both pending commands must go before the immediate charge_end. A leftover
            // charge_start would begin a rush that was called off, and a leftover charge_end would
            // cut a later charge short.
            stage->RemoveDelayedMessage(actor, w.charge_start);
            stage->RemoveDelayedMessage(actor, w.charge_end);
            stage->SendCommand(actor, w.charge_end);
        }
    }
    else if (word == w.charge_collision)
    {
        SOActor* other = SOActor_From(message.handle.Get());
        if (other != nullptr && Actors_HasTag(other, "PLAYER"))
        {
            stage->DealDamage(actor, other, DAMAGE_TYPE_MELEE, damage);
            float amplitude = damage * 0.1f;
            // The shake follows damage within 5 to 50: damage 10 gives 1 and is raised to 5, 200
            // gives 20, and 600 gives 60 and is cut to 50.
            amplitude = amplitude < 5.0f ? 5.0f : amplitude > 50.0f ? 50.0f : amplitude;
            ActorRules_AddCameraShake(amplitude, 10.0f, 0.3f);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// SweepAttack

AIBehaviorSweepAttack::AIBehaviorSweepAttack() : AIBehaviorWithState("SweepAttack", FLAG_MESSAGES) {}

void AIBehaviorSweepAttack::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "attack_interval", 1.0f);
    DeclareParameterFloat(&parameters, "sweep_speed", 1.0f);
    DeclareParameterFloat(&parameters, "max_duration", 2.0f);
    DeclareParameterFloat(&parameters, "max_distance", 300.0f);
}

void AIBehaviorSweepAttack::Reset()
{
    sweeping = false;
    engaged = false;
    line_of_sight = false;
    direction = RandomDirection();
    last_change_time = 0;
}

void AIBehaviorSweepAttack::OnGameStart(SOActor* actor)
{
    (void)actor;
    attack_interval = parameters.GetFloat("attack_interval", 1.0f);
    sweep_speed = parameters.GetFloat("sweep_speed", 1.0f);
    max_duration = parameters.GetFloat("max_duration", 2.0f);
    max_distance = parameters.GetFloat("max_distance", 300.0f);
}

void AIBehaviorSweepAttack::OnMessage(SOActor* actor, const StageMessage& message)
{
    (void)actor;
    if (message.command == g_commandWords.line_of_sight_to_target)
    {
        line_of_sight = message.flag;
    }
}

// Works in three stages. Until engaged, it waits for interval, sight and range; then it turns away
// from the target to wind up; then it sweeps back across the target with the ranged attack on.
void AIBehaviorSweepAttack::Update(SOActor* actor, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    int32_t now = Actors_Now(actor);
    SOActor* target = Actors_GetTarget(actor);
    if (!engaged)
    {
        if (target == nullptr || sweeping || !line_of_sight ||
            !((float)now > (float)last_change_time + attack_interval * 1000.0f))
        {
            return;
        }
        if (!(sqrtf(V3DistanceSquared(actor->transform.worldPosition, target->transform.worldPosition)) <
              max_distance))
        {
            return;
        }
        engaged = true;
        direction = RandomDirection();
        stage->SendCommand(actor, w.sweep_start);
        return;
    }
    if (target == nullptr)
    {
        return;
    }
    float dx = target->transform.worldPosition.x - actor->transform.worldPosition.x;
    float dy = target->transform.worldPosition.y - actor->transform.worldPosition.y;
    float toTarget = WrapAngle(atan2f(dy, dx));
    float facing = WrapAngle(actor->transform.GetWorldAngle());
    float angle;
    if (!sweeping)
    {
        // The wind-up turns against direction and the sweep turns with it, so the target lies in
        // the sweep's path.
        angle = facing - direction * dt * actor->properties.turnSpeed;
        float delta = WrapAngle(toTarget - angle);
        bool sameSign = (delta >= 0.0f) == (direction >= 0.0f);
        // With direction 1 and the target at angle 0, the actor turns to negative angles, delta
        // grows, and past 0.785 the sweep starts. The sign test keeps a target that is far off on
        // the other side from starting a sweep that would lead away from it.
        if (fabsf(delta) > kPi / 4.0f && sameSign)
        {
            sweeping = true;
            last_change_time = now;
            stage->SendCommand(actor, w.ranged_attack_start);
        }
    }
    else
    {
        angle = facing + direction * dt * sweep_speed;
        // The 500 ms floor holds even when max_duration is below 0.5; the default of 2.0 ends the
        // sweep after more than 2000 ms.
        if (now > last_change_time + 500 && (float)now > (float)last_change_time + max_duration * 1000.0f)
        {
            sweeping = false;
            last_change_time = now;
            stage->SendCommand(actor, w.ranged_attack_end);
            engaged = false;
            stage->SendCommand(actor, w.sweep_end);
        }
    }
    stage->SetObjectAngle(actor, angle);
}

// ---------------------------------------------------------------------------------------------------------
// BeamerAttack

AIBehaviorBeamerAttack::AIBehaviorBeamerAttack() : AIBehaviorWithState("BeamerAttack", FLAG_MESSAGES) {}

void AIBehaviorBeamerAttack::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "attack_interval", 2.0f);
    DeclareParameterFloat(&parameters, "attack_duration", 0.8f);
}

void AIBehaviorBeamerAttack::Reset()
{
    attack_duration = 0.8f;
    attack_interval = 2.0f;
    cycle_scheduled = false;
}

void AIBehaviorBeamerAttack::OnGameStart(SOActor* actor)
{
    (void)actor;
    attack_interval = parameters.GetFloat("attack_interval", 2.0f);
    attack_duration = parameters.GetFloat("attack_duration", 0.8f);
}

void AIBehaviorBeamerAttack::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || cycle_scheduled)
    {
        return;
    }
    // Set here and cleared by ranged_attack_end, the flag keeps Update from queueing a start on
    // every tick. With the defaults a cycle is a wait of 2.0 and an attack of 0.8, and the next
    // Update begins another.
    cycle_scheduled = true;
    stage->SendDelayedCommand(actor, actor, g_commandWords.ranged_attack_start, attack_interval);
}

void AIBehaviorBeamerAttack::OnMessage(SOActor* actor, const StageMessage& message)
{
    const CommandWords& w = g_commandWords;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    if (message.command == w.ranged_attack_start)
    {
        stage->SendDelayedCommand(actor, actor, w.ranged_attack_end, attack_duration);
    }
    else if (message.command == w.ranged_attack_end)
    {
        cycle_scheduled = false;
    }
    else if (message.command == w.reload_start)
    {
        // A repeated reload_start with the same parameter queues no second reload_end while one is
        // pending. The delay is the message's own amount.
        if (stage->FindDelayedMessage(actor, w.reload_end, message.parameter) == nullptr)
        {
            StageMessage end;
            end.command = w.reload_end;
            end.parameter = message.parameter;
            stage->SendDelayedMessage(actor, actor, end, message.amount);
        }
    }
}
