/*
 * Runs a monster as a chase that attacks interrupt. A ChaseAction sits at the bottom of the action
 * stack; an attack start message makes it queue an AttackAction above itself, and an end message
 * pops that so the chase resumes. Beside the stack, messages set the charging, sweeping and
 * digging flags, and while one is set, turning and acceleration are held. Think order matters:
 * behaviours run first, then charge_blocked is cleared, and the stack is updated last.
 */
#include "actors/brains/ActorAIMonster.h"

#include <cmath>
#include <cstdlib>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "world/Geometry.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
void SetChasing(SOActor* actor, bool on)
{
    if (actor == nullptr)
    {
        return;
    }
    AIBehaviorList_SetEnabled(actor->GetBehaviors(), "ChaseTarget", on);
    AIBehaviorList_SetEnabled(actor->GetBehaviors(), "Flanking", on);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Actions

void ActorAIMonster::ChaseAction::Update(SOActor* actor, ActorInput* input, float dt)
{
    (void)actor, (void)input, (void)dt;
    // Lifts the gate set by an ending attack. The first stack update after that message finds the
    // action done and skips this method, so the flag is cleared by the second one.
    attack_just_ended = false;
}

void ActorAIMonster::ChaseAction::OnEnter(SOActor* actor)
{
    attack_just_ended = false;
    SetChasing(actor, true);
}

void ActorAIMonster::ChaseAction::OnResume(SOActor* actor)
{
    // OnMessage switched the chase behaviours off when the attack began, so coming back has to
    // switch them on again.
    OnEnter(actor);
}

void ActorAIMonster::ChaseAction::OnMessage(SOActor* actor, const StageMessage& message)
{
    const CommandWords& w = g_commandWords;
    uint16_t word = message.command;
    // These words can arrive while an attack is queued but not yet pushed. FinishWith(nullptr)
    // then deletes that attack, and since no pop is asked for, the chase stays on the stack.
    if (word == w.melee_attack_end || word == w.charge_end || word == w.dealt_damage ||
        word == w.ranged_attack_end)
    {
        attack_just_ended = true;
        SetChasing(actor, true);
        FinishWith(nullptr);
        return;
    }
    // An attack start close behind an attack end is ignored until Update lifts the gate.
    if (attack_just_ended)
    {
        return;
    }
    if (word == w.melee_attack_start || word == w.crouch || word == w.ranged_attack_start)
    {
        SetChasing(actor, false);
        FinishWith(new AttackAction());
    }
}

void ActorAIMonster::AttackAction::Update(SOActor* actor, ActorInput* input, float dt)
{
    (void)input, (void)dt;
    // Losing the target ends the attack even if no end message comes, so the chase beneath is not
    // left waiting.
    if (Actors_GetTarget(actor) == nullptr)
    {
        FinishAndPop();
    }
}

void ActorAIMonster::AttackAction::OnEnter(SOActor* actor)
{
    if (actor != nullptr)
    {
        actor->velocity = Vector3();
    }
}

void ActorAIMonster::AttackAction::OnMessage(SOActor* actor, const StageMessage& message)
{
    const CommandWords& w = g_commandWords;
    uint16_t word = message.command;
    if (word == w.melee_attack_end || word == w.ranged_attack_end || word == w.dealt_damage)
    {
        FinishAndPop();
    }
    else if (word == w.charge_end)
    {
        if (actor != nullptr)
        {
            actor->velocity = Vector3();
        }
        FinishAndPop();
    }
}

// ---------------------------------------------------------------------------------------------------------
// The brain

ActorAIMonster::ActorAIMonster(const char* name) : ActorAIBehavioralWithState(name) {}

ActorAIMonster::~ActorAIMonster() = default;

void ActorAIMonster::OnRegistered()
{
    DeclareParameterBoolean(&parameters, "requires_line_of_sight_to_turn", true);
}

void ActorAIMonster::OnGameStart(SOActor* actor)
{
    charge_blocked = false;
    charging = false;
    sweeping = false;
    digging = false;
    follows_starting_path = actor != nullptr && actor->keyValues.GetKeyValue("starting_path") != nullptr;
    requires_line_of_sight_to_turn = parameters.GetBoolean("requires_line_of_sight_to_turn", true);
    ActorAIBehavioral::OnGameStart(actor);
    // Clearing first keeps a repeated game start from stacking a second chase on top of old
    // actions.
    actionStack.Clear();
    actionStack.Push(actor, new ChaseAction());
}

Color ActorAIMonster::ComputeFrostTint(float frostMultiplier)
{
    return frostMultiplier > 1.0f ? Color{0.2f, 0.2f, 2.0f, 0.0f} : Color{0.0f, 0.0f, 0.0f, 0.0f};
}

void ActorAIMonster::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    if (!enabled || actor == nullptr)
    {
        return;
    }
    ActorAIBehavioral::OnThink(actor, input, dt, timeScale);
    // Cleared after the behaviours have run, so a charge_start arriving during that pass is still
    // refused if a hit or a charge end came before it.
    charge_blocked = false;
    // Monsters never leave the level they were placed on.
    if (actor->transform.position.z != actor->placedPosition.z)
    {
        actor->transform.position.z = actor->placedPosition.z;
        actor->transform.UpdateWorldMatrix();
    }
    TurnAimTowardsAngle(actor, actor->transform.GetWorldAngle(), dt);
    // This goes one way: once the key is gone, the flag stays false until the next game start.
    if (follows_starting_path)
    {
        follows_starting_path = actor->keyValues.GetKeyValue("starting_path") != nullptr;
    }
    // Set on each think, so that the all-zero colour takes the tint away once the multiplier is
    // back at 1 or less.
    actor->modelInstance.SetAdditiveColor(
        ComputeFrostTint(GetModifierMultiplier("color_frost", actor, true)));
    actionStack.Update(actor, input, dt);
}

void ActorAIMonster::UpdateFacing(SOActor* actor, ActorInput* input, float dt)
{
    if (actor == nullptr)
    {
        return;
    }
    float body = actor->transform.GetWorldAngle();
    // During a charge, dig or sweep, or when the actor is not live and alive, the body is not
    // turned here and the aim is set straight to the body's angle.
    if (charging || digging || sweeping || !actor->IsLive() || !actor->IsAlive())
    {
        actor->properties.aimAngle = body;
        return;
    }
    desired_angle = body;
    SOActor* target = Actors_GetTarget(actor);
    float goal = body;
    // A monster on its starting path looks where it walks, not at its target. Without movement it
    // reaches the base version below, which does turn towards a target in sight.
    if (target != nullptr && !follows_starting_path && (!requires_line_of_sight_to_turn || has_line_of_sight))
    {
        Vector3 d = V3Sub(target->transform.worldPosition, actor->transform.worldPosition);
        goal = atan2f(d.y, d.x);
    }
    else if (input != nullptr && V3Length(input->movement) > 0.000001f)
    {
        goal = atan2f(input->movement.y, input->movement.x);
    }
    else
    {
        ActorAIBehavioral::UpdateFacing(actor, input, dt);
        return;
    }
    desired_angle = goal;
    float turned = TurnTowards(body, goal, actor->properties.turnSpeed, dt);
    actor->transform.angles.z += turned - body;
    actor->properties.aimAngle = actor->transform.GetWorldAngle();
}

Vector3 ActorAIMonster::ComputeAcceleration(SOActor* actor, const ActorInput* input)
{
    if (charging || digging || sweeping)
    {
        return Vector3();
    }
    return ActorAIBehavioral::ComputeAcceleration(actor, input);
}

void ActorAIMonster::OnCollision(SOActor* actor, ActorContact* contact)
{
    ActorAIBehavioral::OnCollision(actor, contact);
    if (!charging || contact == nullptr || actor == nullptr)
    {
        return;
    }
    // The contact may hold this actor on either side, so the opposite one is picked.
    SOActor* touched = contact->actor == actor ? contact->other : contact->actor;
    if (touched == nullptr || touched == actor || !touched->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
    {
        return;
    }
    // Sends one message per touched actor and charge; an accepted charge_start empties the list.
    // Handles are compared by the actor they resolve to, so one that resolves to null cannot
    // match.
    for (const ActorHandle& handle : charge_hits)
    {
        if (handle.Get<SOActor>() == touched)
        {
            return;
        }
    }
    charge_hits.Add(ActorHandle(touched));
    Stage* stage = Actors_GetStage(actor);
    if (stage != nullptr)
    {
        StageMessage message;
        message.command = g_commandWords.charge_collision;
        message.handle.Set(touched);
        stage->SendMessage(actor, message);
    }
}

void ActorAIMonster::ReactToHit(SOActor* actor, const StageMessage& message)
{
    ActorType* type = actor->GetActorType();
    if (type == nullptr)
    {
        return;
    }
    ActorTypeAnimation* chosen = nullptr;
    Array<ActorTypeAnimation*> hits = ActorAnimationList::FindAllByCategory(type->animations, "HIT");
    if (hits.Count() > 0)
    {
        chosen = hits[rand() % hits.Count()];
    }
    else
    {
        chosen = type->FindAnimation("hit");
    }
    int32_t damageType = message.parameter;
    if (chosen != nullptr && damageType != DAMAGE_TYPE_FIRE)
    {
        float hitSpeed = perks.GetModifiers()->GetFloat("hit_speed_increase", 1.0f);
        if (!(hitSpeed > 0.0f) || !std::isfinite(hitSpeed))
        {
            // 0 (or garbage) from a modifier would end hit reactions for good: it counts as no change.
            hitSpeed = 1.0f;
        }
        int32_t now = Actors_Now(actor);
        // A new reaction has to wait 400 clock units per unit of animation length, divided by
        // hitSpeed: length 0.5 waits 200, or 100 at hitSpeed 2.
        if ((float)now > (float)last_hit_reaction_time + chosen->length * 400.0f / hitSpeed)
        {
            last_hit_reaction_time = now;
            if (!last_hit_animation.IsEmpty())
            {
                actor->StopAnimation(last_hit_animation.CStr(), 0.1f);
            }
            String name = chosen->name;
            actor->PlayAnimation(name.CStr());
            last_hit_animation = name;
        }
    }
    // The hit stops the monster even when the wait above held the animation back. Explosion and
    // fire damage leave its velocity alone, and so does a hit taken during a charge.
    if (!charging && damageType != DAMAGE_TYPE_EXPLOSION && damageType != DAMAGE_TYPE_FIRE)
    {
        actor->velocity = Vector3();
    }
}

void ActorAIMonster::OnMessage(SOActor* actor, const StageMessage& message)
{
    // Through the base call the behaviours receive the message before the flags below change.
    ActorAIBehavioral::OnMessage(actor, message);
    if (actor == nullptr)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    uint16_t word = message.command;
    if (word == w.charge_start && !charge_blocked)
    {
        charge_hits.Empty();
        charging = true;
    }
    if (word == w.sweep_start)
    {
        sweeping = true;
    }
    else if (word == w.sweep_end)
    {
        sweeping = false;
    }
    if (word == w.start_dig)
    {
        digging = true;
    }
    else if (word == w.end_dig)
    {
        digging = false;
    }
    if (word == w.charge_end)
    {
        charge_blocked = true;
        charging = false;
    }
    if (word == w.dealt_damage)
    {
        charge_blocked = true;
        if (actor->IsLive() && actor->IsAlive())
        {
            // Has to run before charging is cleared below, because ReactToHit spares the velocity
            // of a monster that was charging when hit.
            ReactToHit(actor, message);
        }
        charging = false;
        digging = false;
    }
}

// A null context still draws the health bar, with a null hud passed to the hook, before the base
// HUD.
void ActorAIMonster::DrawHUD(SOActor* actor, ActorHUDContext* context)
{
    const ActorRulesHooks& hooks = Actors_GetRulesHooks();
    void* hud = context != nullptr ? context->hud : nullptr;
    if (CV_HookSet(hooks.drawActorHealthBar, "ActorRulesHooks.drawActorHealthBar"))
    {
        hooks.drawActorHealthBar(hud, actor, hooks.user);
    }
    GameActorAI::DrawHUD(actor, context);
}
