/*
 * Gives actors three ways to do damage at close range: a timed blow at a target, breaking walls
 * when no real path is open, and harm done by turning quickly. The first two start an animation in
 * Update and land the blow when the melee_attack command arrives, whereas the swing deals its
 * damage directly in Update. Candidates are copied from the stage's query buffer into handles
 * before anyone is hit. The wall breaker and the swing keep pointers to values in their own
 * parameter store, so these have to be set anew when a behaviour is cloned.
 */
#include "actors/behaviors/AIBehaviorMeleeAttack.h"

#include <cmath>
#include <cstdlib>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "world/Geometry.h"
#include "world/PhysicsMaterial.h"
#include "world/Stage.h"

namespace
{
const float kPi = 3.14159265358979f;
const float kDegrees = kPi / 180.0f;

// Within 60 degrees of the actor's facing.
bool IsInFront(SOActor* actor, SOActor* other)
{
    // The wrap lets the comparison work across the half-turn: with a facing of 170 degrees and the
    // other actor at -150, the difference is 40 degrees and counts as in front.
    float dx = other->transform.worldPosition.x - actor->transform.worldPosition.x;
    float dy = other->transform.worldPosition.y - actor->transform.worldPosition.y;
    float a = WrapAngle(atan2f(dy, dx) - actor->transform.GetWorldAngle());
    return fabsf(a) < kPi / 3.0f;
}

// A clone's live parameter values point into the clone's own store, not the original's.
template <typename T> void PointIntoOwnStore(const T& original, T* clone)
{
    // A null pointer stays null, so a clone of a behaviour that has not started is no further
    // along than its original. A pointer copied as it stands would follow the original's
    // parameters and dangle once that store is gone.
    clone->radius = original.radius != nullptr ? clone->parameters.GetKeyValueFloat("radius") : nullptr;
    clone->damage_per_second = original.damage_per_second != nullptr
                                   ? clone->parameters.GetKeyValueFloat("damage_per_second")
                                   : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// MeleeAttack

AIBehaviorMeleeAttack::AIBehaviorMeleeAttack() : AIBehaviorWithState("MeleeAttack", FLAG_MESSAGES) {}

void AIBehaviorMeleeAttack::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "damage", 10.0f);
    DeclareParameterFloat(&parameters, "damage_range", 30.0f);
    DeclareParameterFloat(&parameters, "damage_angle", 120.0f);
}

void AIBehaviorMeleeAttack::Reset()
{
    last_attack_time = 0;
    attacking = false;
    damage = 0.0f;
    damage_range = 0.0f;
    damage_angle = 0.0f;
}

// The angle is configured in degrees and kept in radians: 120 becomes about 2.09.
void AIBehaviorMeleeAttack::OnGameStart(SOActor* actor)
{
    (void)actor;
    damage = parameters.GetFloat("damage", 10.0f);
    damage_range = parameters.GetFloat("damage_range", 30.0f);
    damage_angle = parameters.GetFloat("damage_angle", 120.0f) * kDegrees;
}

// Asks for an attack when the target is near and calls it off when the target has gone. The
// animation and the blow itself are handled in OnMessage.
void AIBehaviorMeleeAttack::Update(SOActor* actor, float dt)
{
    (void)dt;
    SOActor* target = Actors_GetTarget(actor);
    Stage* stage = Actors_GetStage(actor);
    if (target == nullptr || stage == nullptr)
    {
        return;
    }
    float d = Actors_GetDistanceToActor(actor, target);
    // An attack starts within nine tenths of the range but ends only beyond the full range. With a
    // range of 30 that means below 27 and above 30; the gap keeps a target at the edge from
    // starting and stopping attacks in turn.
    if (d < 0.9f * damage_range)
    {
        int32_t now = Actors_Now(actor);
        if (now > last_attack_time + 1500)
        {
            // The 1500 ms are counted from the request, not from the moment the delayed start
            // arrives.
            last_attack_time = now;
            // A delay of 0 to 0.3 for a rand() that reaches 2^31 - 1, so that a group of attackers
            // does not strike at the same instant.
            float delay = (float)((double)rand() * 1.3969839180848902e-10);
            stage->SendDelayedCommand(actor, actor, g_commandWords.melee_attack_start, delay);
        }
    }
    else if (d > damage_range && attacking)
    {
        stage->SendCommand(actor, g_commandWords.melee_attack_end);
    }
}

bool AIBehaviorMeleeAttack::IsInCone(float facing, float dx, float dy, float coneAngle)
{
    float a = WrapAngle(atan2f(dy, dx) - facing);
    return fabsf(a) * 0.5f < coneAngle;
}

// First collects everyone the blow can reach, then deals the damage, so that the effects of one
// hit cannot disturb the search for the others.
void AIBehaviorMeleeAttack::DealHit(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    const Vector3& p = actor->transform.worldPosition;
    // The search is wider than the attack by two grid cells; the distance test in the loop sets
    // the real limit.
    float reach = damage_range + 2.0f * (float)stage->GetCellSize();
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y, reach);
    // The hits may change the buffers' contents; work on a copy.
    Array<ActorHandle> victims;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        if (candidate == nullptr || candidate == actor)
        {
            continue;
        }
        if (Actors_GetDistanceToActor(actor, candidate) > damage_range)
        {
            continue;
        }
        float dx = candidate->transform.worldPosition.x - p.x;
        float dy = candidate->transform.worldPosition.y - p.y;
        if (!IsInCone(actor->transform.GetWorldAngle(), dx, dy, damage_angle))
        {
            continue;
        }
        // Sight is checked through the actor's AI, so an actor without one hits nobody.
        if (actor->ai == nullptr || !actor->ai->HasLineOfSight(actor, candidate, ACTOR_FLAG_FRIEND_OR_FOE))
        {
            continue;
        }
        victims.Add(ActorHandle(candidate));
    }
    // Worked out once before the first hit, so all victims of a blow take the same amount. The
    // bonus comes from the root owner.
    float amount = damage * GetModifierMultiplier("melee_damage_increase", SOActor_GetRootOwner(actor), true);
    for (const ActorHandle& handle : victims)
    {
        if (SOActor* victim = handle.Get<SOActor>())
        {
            stage->DealDamage(actor, victim, DAMAGE_TYPE_MELEE, amount);
            // The blow is heard as the victim's material struck by the attacker's.
            victim = handle.Get<SOActor>();
            PhysicsMaterial* material = victim != nullptr ? victim->properties.physicsMaterial : nullptr;
            if (material != nullptr && actor->properties.physicsMaterial != nullptr)
            {
                // A unit vector from the victim to the attacker. When both stand on the same point
                // there is no direction, and the x axis is used to avoid dividing by zero.
                float dx = p.x - victim->transform.worldPosition.x;
                float dy = p.y - victim->transform.worldPosition.y;
                float length = sqrtf(dx * dx + dy * dy);
                Vector3 direction =
                    length > 0.0f ? Vector3{dx / length, dy / length, 0.0f} : Vector3{1.0f, 0.0f, 0.0f};
                material->React(victim, actor, actor->velocity, victim->transform.worldPosition, direction);
            }
        }
    }
}

// Carries an attack through its stages: start plays the animation, melee_attack lands the blow,
// and dealt damage or the end command closes it.
void AIBehaviorMeleeAttack::OnMessage(SOActor* actor, const StageMessage& message)
{
    const CommandWords& w = g_commandWords;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    if (message.command == w.melee_attack_start)
    {
        float none = 0.0f;
        actor->PlayAnimationWithDelay("melee_attack", &none,
                                      GetModifierMultiplier("melee_attack_speed_increase", actor, true));
        attacking = true;
    }
    else if (message.command == w.dealt_damage)
    {
        // Damage dealt ends the attack. The flag is cleared at once, without waiting for the end
        // command, so a blow with several victims does not send that command for each of them.
        if (attacking)
        {
            stage->SendCommand(actor, w.melee_attack_end);
            attacking = false;
        }
    }
    else if (message.command == w.melee_attack_end)
    {
        // Takes back a blow that is still pending, so it cannot land after the attack has been
        // called off.
        stage->RemoveDelayedMessage(actor, w.melee_attack);
        actor->StopAnimation("melee_attack", 0.2f);
        attacking = false;
    }
    else if (message.command == w.melee_attack && attacking)
    {
        // Reached only while attacking is set, so a blow that arrives after the end has no effect.
        DealHit(actor);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Breaker

AIBehaviorBreaker::AIBehaviorBreaker() : AIBehaviorWithState("Breaker", FLAG_MESSAGES) {}

void AIBehaviorBreaker::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "radius", 60.0f);
    DeclareParameterFloat(&parameters, "damage_per_second", 100.0f);
}

void AIBehaviorBreaker::Reset()
{
    // Starts out assuming a path exists, so the behaviour does nothing until a real_path message
    // says otherwise.
    has_real_path = true;
    start_delay = 0.0f;
    radius = nullptr;
    damage_per_second = nullptr;
    last_wall = ActorHandle();
    last_damage_time = 0;
}

AIBehavior* AIBehaviorBreaker::Clone() const
{
    AIBehaviorBreaker* clone = static_cast<AIBehaviorBreaker*>(AIBehaviorWithState::Clone());
    PointIntoOwnStore(*this, clone);
    return clone;
}

// Keeps pointers instead of copies, so a parameter changed during play takes effect at the next
// use. Until this has run they are null, and Update and OnMessage check for that.
void AIBehaviorBreaker::OnGameStart(SOActor* actor)
{
    (void)actor;
    radius = parameters.GetKeyValueFloat("radius");
    damage_per_second = parameters.GetKeyValueFloat("damage_per_second");
}

// Deals the damage and lets the wall's material react to the attacker's. The reaction is left out
// if either has no material or the wall is no longer live.
void AIBehaviorBreaker::Strike(SOActor* actor, SOActor* wall, float amount)
{
    Stage* stage = Actors_GetStage(actor);
    if (stage == nullptr || wall == nullptr)
    {
        return;
    }
    stage->DealDamage(actor, wall, DAMAGE_TYPE_MELEE, amount);
    PhysicsMaterial* material = wall->properties.physicsMaterial;
    if (material == nullptr || actor->properties.physicsMaterial == nullptr || !wall->IsLive())
    {
        return;
    }
    float dx = actor->transform.worldPosition.x - wall->transform.worldPosition.x;
    float dy = actor->transform.worldPosition.y - wall->transform.worldPosition.y;
    float length = sqrtf(dx * dx + dy * dy);
    Vector3 direction = length > 0.0f ? Vector3{dx / length, dy / length, 0.0f} : Vector3{1.0f, 0.0f, 0.0f};
    // The contact point lies on the wall's bounding circle, on the attacker's side. For a wall at
    // x = 100 with radius 20 and an attacker at x = 50 it is at x = 80.
    Vector3 point{wall->transform.worldPosition.x + direction.x * wall->bounds.radius,
                  wall->transform.worldPosition.y + direction.y * wall->bounds.radius,
                  wall->transform.worldPosition.z};
    material->React(wall, actor, actor->velocity, point, direction);
}

void AIBehaviorBreaker::Update(SOActor* actor, float dt)
{
    // Forgotten on each update and set again only if a wall is still in front. A timed blow that
    // arrives after the wall is gone or a path has opened therefore hits nothing.
    last_wall = ActorHandle();
    if (has_real_path || actor == nullptr)
    {
        return;
    }
    if (start_delay > 0.0f)
    {
        start_delay -= dt;
        return;
    }
    Stage* stage = Actors_GetStage(actor);
    if (radius == nullptr || damage_per_second == nullptr || stage == nullptr)
    {
        return;
    }
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    // The reach grows with the actor's scale, so a larger actor breaks walls from further away.
    int count = stage->QueryActorsInRadiusWithFlags(found, ACTOR_FLAG_WALL, p.x, p.y,
                                                    radius->value * actor->transform.GetScale());
    Array<ActorHandle> walls;
    for (int i = 0; i < count; ++i)
    {
        SOActor* wall = SOActor_From(found[i]);
        if (wall != nullptr && wall != actor && !wall->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE) &&
            IsInFront(actor, wall))
        {
            walls.Add(ActorHandle(wall));
        }
    }
    for (const ActorHandle& handle : walls)
    {
        SOActor* wall = handle.Get<SOActor>();
        if (wall == nullptr)
        {
            continue;
        }
        // Looks for a strike that is already running on one of the animation layers, so that it is
        // not started afresh on each update.
        bool playing = false;
        for (const ActorAnimationPlayback& layer : actor->animations)
        {
            if (layer.entry != nullptr && layer.entry->name.Equals("melee_attack"))
            {
                playing = true;
                break;
            }
        }
        if (!playing)
        {
            if (actor->PlayAnimation("melee_attack") == nullptr)
            {
                // No strike animation: continuous damage instead of timed strikes.
                Strike(actor, wall, damage_per_second->value * dt);
            }
            // Marks the start of the swing. The blow is later charged for the time since this
            // moment.
            last_damage_time = Actors_Now(actor);
        }
        // The last wall in the list remains, and it alone receives the timed blow.
        last_wall = handle;
    }
}

void AIBehaviorBreaker::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (message.command == g_commandWords.melee_attack)
    {
        int32_t now = Actors_Now(actor);
        // Damage per second is paid out in blows: one that lands 600 ms after the last mark deals
        // 0.6 * 100 = 60. The mark moves even when there is no wall to hit, so idle time is not
        // saved up for a later blow.
        int32_t elapsed = now - last_damage_time;
        last_damage_time = now;
        SOActor* wall = last_wall.Get<SOActor>();
        if (wall != nullptr && damage_per_second != nullptr)
        {
            Strike(actor, wall, (float)elapsed * 0.001f * damage_per_second->value);
        }
    }
    else if (message.command == g_commandWords.real_path)
    {
        // The one-second wait begins only when the path is lost. Repeated messages saying there is
        // none do not start it again.
        if (has_real_path && !message.flag)
        {
            start_delay = 1.0f;
        }
        has_real_path = message.flag;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Swing

AIBehaviorSwing::AIBehaviorSwing() : AIBehaviorWithState("Swing", 0) {}

void AIBehaviorSwing::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "radius", 60.0f);
    DeclareParameterFloat(&parameters, "damage_per_second", 100.0f);
}

void AIBehaviorSwing::Reset()
{
    last_angle = 0.0f;
    radius = nullptr;
    damage_per_second = nullptr;
}

AIBehavior* AIBehaviorSwing::Clone() const
{
    AIBehaviorSwing* clone = static_cast<AIBehaviorSwing*>(AIBehaviorWithState::Clone());
    PointIntoOwnStore(*this, clone);
    return clone;
}

void AIBehaviorSwing::OnGameStart(SOActor* actor)
{
    radius = parameters.GetKeyValueFloat("radius");
    damage_per_second = parameters.GetKeyValueFloat("damage_per_second");
    if (actor != nullptr)
    {
        // Without this the first update would take the actor's starting angle for a sudden turn
        // and might deal damage.
        last_angle = actor->transform.GetWorldAngle();
    }
}

// Compares the facing with that of the previous update and, if the actor is turning fast enough,
// hurts the actors in front of it.
void AIBehaviorSwing::Update(SOActor* actor, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    // A frame time close to zero is turned away because the turning speed is found by dividing by
    // it.
    if (actor == nullptr || stage == nullptr || radius == nullptr || damage_per_second == nullptr ||
        fabsf(dt) < 0.000001f)
    {
        return;
    }
    float facing = actor->transform.GetWorldAngle();
    float delta = WrapAngle(facing - last_angle);
    // Stored before the speed test, so slow turning does not add up over several updates into
    // something that looks like a swing.
    last_angle = facing;
    // The turn must reach three quarters of the actor's turn speed. With a turn speed of 4 and a
    // frame of 0.05 seconds, the angle has to change by at least 0.15.
    if (fabsf(delta) / dt < 0.75f * actor->properties.turnSpeed)
    {
        return;
    }
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count =
        stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y, radius->value);
    Array<ActorHandle> victims;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        if (candidate != nullptr && candidate != actor && candidate->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) &&
            IsInFront(actor, candidate))
        {
            victims.Add(ActorHandle(candidate));
        }
    }
    for (const ActorHandle& handle : victims)
    {
        if (SOActor* victim = handle.Get<SOActor>())
        {
            // Damage accrues for as long as the fast turn lasts: 100 per second over a frame of
            // 0.05 seconds is 5 for each victim.
            stage->DealDamage(actor, victim, DAMAGE_TYPE_MELEE, damage_per_second->value * dt);
        }
    }
}
