/*
 * Moves actors instantly across the stage in two steps: a teleport_start command picks a
 * destination and sets busy, and a later teleport command, accepted only while busy, carries out
 * the move. The monster variant runs on a timer and looks for a spot around its target. The other
 * variant follows an angle stored on the root owner, pays with a charge that refills in Update,
 * and affects actors along its path. In both, a search that finds nothing returns the actor's own
 * position, which the distance test then turns into no teleport.
 */
#include "actors/behaviors/AIBehaviorTeleport.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "actors/behaviors/AIBehaviorCollectible.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/brains/GameActorAI.h"
#include "actors/collision/ActorPositions.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/FriendGroups.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "content/ParticleEffect.h"
#include "world/Pathfinding.h"
#include "world/SOParticleEmitter.h"
#include "world/Stage.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// Creates the key with a null effect only when it is absent, so an effect that is already set
// survives. The persistent flag is set in both cases.
void DeclareEffect(KeyValueStore* store, const char* name)
{
    if (store->GetKeyValue(name) == nullptr)
    {
        store->SetParticleEffect(name, nullptr);
    }
    if (KeyValue* value = store->GetKeyValue(name))
    {
        value->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
}

// Gives null both for a missing key and for a key without an effect; EmitAt accepts either by
// emitting nothing.
ParticleEffect* EffectParameter(const KeyValueStore& store, const char* name)
{
    KeyValueParticleEffect* value = store.GetKeyValueParticleEffect(name);
    return value != nullptr ? value->value : nullptr;
}

// Both ends are included, since rand() may return 0 as well as RAND_MAX.
float Random01()
{
    return (float)rand() / (float)RAND_MAX;
}

// At the actor's position, turned by alpha about the vertical axis, into the stage's particle system.
void EmitAt(SOActor* actor, ParticleEffect* effect, float alpha)
{
    Stage* stage = Actors_GetStage(actor);
    if (effect == nullptr || stage == nullptr)
    {
        return;
    }
    ParticleEmitInfo info;
    info.target = SOActor_GetStageParticleSystem(stage);
    info.position[0] = actor->transform.worldPosition.x;
    info.position[1] = actor->transform.worldPosition.y;
    info.position[2] = actor->transform.worldPosition.z;
    // A quaternion with its scalar part first, hence the half angles: alpha = pi gives (0, 0, 0,
    // 1), half a turn about z.
    info.rotation[0] = cosf(alpha / 2.0f);
    info.rotation[1] = 0.0f;
    info.rotation[2] = 0.0f;
    info.rotation[3] = sinf(alpha / 2.0f);
    info.scale = 1.0f;
    ParticleEffectManager::GetInstance()->EmitEffect(effect, info);
}

float Distance3(const Vector3& a, const Vector3& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// MonsterTeleport.

void AIBehaviorMonsterTeleport::Reset()
{
    startEffect = EffectParameter(parameters, "teleport_start");
    preferredDistance = parameters.GetFloat("preferred_distance", 200.0f);
    interval = parameters.GetFloat("interval", 0.0f);
    requireLineOfSight = parameters.GetBoolean("require_line_of_sight_to_target", false);
    busy = false;
    // A random share of the interval staggers monsters that start together. With an interval of 4,
    // lastTime lies between 0 and 4000, so the first attempt comes once stage time has passed a
    // point between 4000 and 8000 ms.
    lastTime = (int32_t)(interval * 1000.0f * Random01());
    destination = Vector3();
}

void AIBehaviorMonsterTeleport::DeclareParameters()
{
    DeclareEffect(&parameters, "teleport_start");
    DeclareParameterFloat(&parameters, "preferred_distance", 200.0f);
    DeclareParameterFloat(&parameters, "interval", 0.0f);
    DeclareParameterBoolean(&parameters, "require_line_of_sight_to_target", false);
}

void AIBehaviorMonsterTeleport::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    // The default interval of 0 switches the timer off, yet OnMessage still answers a
    // teleport_start sent from elsewhere. The negated comparison rejects NaN too.
    if (actor == nullptr || stage == nullptr || busy || !(interval > 0.0001f))
    {
        return;
    }
    int64_t now = stage->GetTime();
    if (!((float)now > interval * 1000.0f + (float)lastTime))
    {
        return;
    }
    // Backdates lastTime so that a failed attempt is repeated soon instead of after a full
    // interval. With an interval of 4, back is 3500, and the next attempt is due 500 ms from now.
    // This is written before the command is sent, so the full-interval stamp that OnMessage sets
    // on success is not overwritten.
    int32_t back = (int32_t)(interval * 1000.0f - 500.0f);
    lastTime = (int32_t)(now - (back > 500 ? back : 500));
    stage->SendCommand(actor, g_commandWords.teleport_start);
}

void AIBehaviorMonsterTeleport::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    if (!busy && message.command == w.teleport_start)
    {
        if (Actors_GetTarget(actor) == nullptr)
        {
            return;
        }
        // FindDestination returns the current position when it finds no spot. The distance is then
        // 0 and fails the test below, leaving busy and lastTime as they were.
        destination = FindDestination(actor);
        if (Distance3(destination, actor->transform.worldPosition) > 30.0f)
        {
            // From here on Update sends nothing and further start commands are ignored, until the
            // teleport command completes the move.
            busy = true;
            lastTime = (int32_t)stage->GetTime();
            actor->PlayAnimation("teleport_start");
        }
        return;
    }
    if (busy && message.command == w.teleport)
    {
        const Vector3& p = actor->transform.worldPosition;
        // Emitted before the move, so the effect appears at the departure point, turned towards
        // the destination.
        EmitAt(actor, startEffect, atan2f(destination.y - p.y, destination.x - p.x));
        busy = false;
        stage->SetObjectPosition(actor, destination);
        if (SOActor* target = Actors_GetTarget(actor))
        {
            // Read after SetObjectPosition, so the monster faces its target from the new place and
            // not from the old one.
            const Vector3& q = actor->transform.worldPosition;
            const Vector3& t = target->transform.worldPosition;
            stage->SetObjectAngle(actor, atan2f(t.y - q.y, t.x - q.x));
        }
        // Motion from before the jump must not carry on at the destination.
        actor->velocity = Vector3();
        actor->PlayAnimation("teleport_end");
    }
}

// Tries 20 spots around the target and keeps the one with the shortest walking path to it. Only a
// target that belongs to a player is searched around; for others the result is the monster's own
// position.
Vector3 AIBehaviorMonsterTeleport::FindDestination(SOActor* actor)
{
    Vector3 result = actor->transform.worldPosition;
    SOActor* target = Actors_GetTarget(actor);
    int player = target != nullptr ? ActorRules_GetPlayerIndexOfActor(target) : -1;
    Stage* stage = Actors_GetStage(actor);
    if (player < 0 || stage == nullptr)
    {
        return result;
    }
    Pathfinding* pathfinding = Stage_GetPathfinding(stage);
    const Vector3& p = actor->transform.worldPosition;
    const Vector3& t = target->transform.worldPosition;
    // Centre distance at which the two colliders touch; candidates at or inside it would overlap
    // the target.
    float R = actor->colliderBounds.radius_xy + target->colliderBounds.radius_xy;
    // The search starts behind the target as the monster sees it.
    float beta = atan2f(t.y - p.y, t.x - p.x) + Random01() * kPi / 10.0f;
    float best = FLT_MAX;
    for (int i = 1; i <= 20; ++i)
    {
        // Fans out from beta in steps of 18 degrees, alternating sides: i = 1 gives beta itself, 2
        // gives -18, 3 gives +18, and 20 gives -180. Together the tries cover the full circle.
        float angle = beta + (float)(i / 2) * 0.05f * 2.0f * kPi * ((i % 2 == 1) ? 1.0f : -1.0f);
        // Between 0.5 and 1.25 times the preferred distance, so 200 yields lengths from 100 to
        // 250.
        float length = preferredDistance * (0.5f + 0.75f * Random01());
        Vector3 candidate{t.x + length * cosf(angle), t.y + length * sinf(angle), 0.0f};
        float dx = candidate.x - t.x;
        float dy = candidate.y - t.y;
        if (sqrtf(dx * dx + dy * dy) <= R)
        {
            continue;
        }
        // Start and end of the sweep are the same point, which makes this a test of whether the
        // monster's circle fits there.
        if (!stage->IsCircleSweepClear(candidate.x, candidate.y, candidate.x, candidate.y, false, nullptr, 0,
                                       actor->colliderBounds.radius_xy, -20.0f))
        {
            continue;
        }
        // Without pathfinding the distance is FLT_MAX, so the limit below rejects every candidate
        // and the monster stays where it is.
        float g = pathfinding != nullptr ? pathfinding->GetPathDistance(candidate, t, player, true) : FLT_MAX;
        if (g >= 10000000.0f)
        {
            continue;
        }
        if (requireLineOfSight &&
            !stage->IsSegmentClear(Vector3{candidate.x, candidate.y, -20.0f}, Vector3{t.x, t.y, -20.0f},
                                   ACTOR_FLAG_SOLID, ACTOR_FLAG_FRIEND_OR_FOE))
        {
            continue;
        }
        // On a tie the earlier candidate stays, which is the one closer to beta.
        if (!(g < best))
        {
            continue;
        }
        best = g;
        result = candidate;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Teleport.

AIBehaviorTeleport::~AIBehaviorTeleport()
{
    // The emitter is an object of the stage, so it would outlive this behavior if it were not
    // deleted here.
    DeleteReadyEmitter();
}

// Does nothing to the stage if the emitter is already gone. Clearing the handle lets Update create
// a new emitter later.
void AIBehaviorTeleport::DeleteReadyEmitter()
{
    StageObject* emitter = readyEmitter.Get();
    if (emitter != nullptr && emitter->GetStage() != nullptr)
    {
        emitter->GetStage()->DeleteStageObject(emitter);
    }
    readyEmitter = StageObjectHandle();
}

void AIBehaviorTeleport::Reset()
{
    preferredDistance = parameters.GetFloat("preferred_distance", 200.0f);
    minDistance = parameters.GetFloat("min_distance", 60.0f);
    cooldownTime = parameters.GetFloat("cooldown_time", 3.0f);
    maxCharges = parameters.GetFloat("max_charges", 3.0f);
    busy = false;
    destination = Vector3();
    // Dated back by the time a full refill takes: 3 charges of 3 seconds give -9000.
    lastTeleportTime = (int32_t)(-maxCharges * 1000.0f * cooldownTime);
    charge = FullCharge();
    // Without an owner, the next Update that finds a root owner looks up the three value pointers
    // cleared below again.
    owner = ActorHandle();
    cooldownRatioValue = nullptr;
    maxChargesValue = nullptr;
    teleportAngleValue = nullptr;
    readyEffects[0] = readyEffects[1] = readyEffects[2] = nullptr;
    readyIntervalValue = nullptr;
    DeleteReadyEmitter();
    readyIndex = -1;
}

void AIBehaviorTeleport::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "preferred_distance", 200.0f);
    DeclareParameterFloat(&parameters, "min_distance", 60.0f);
    DeclareParameterFloat(&parameters, "cooldown_time", 3.0f);
    DeclareParameterFloat(&parameters, "max_charges", 3.0f);
    DeclareEffect(&parameters, "ready_effect_1");
    DeclareEffect(&parameters, "ready_effect_2");
    DeclareEffect(&parameters, "ready_effect_3");
    DeclareParameterFloat(&parameters, "ready_effect_emit_interval", 0.5f);
    DeclareEffect(&parameters, "start_effect");
    DeclareEffect(&parameters, "end_effect");
}

// Keeps pointers to the key values instead of their contents, so Update sees effects and intervals
// that change later.
void AIBehaviorTeleport::OnGameStart(SOActor* actor)
{
    (void)actor;
    readyEffects[0] = parameters.GetKeyValueParticleEffect("ready_effect_1");
    readyEffects[1] = parameters.GetKeyValueParticleEffect("ready_effect_2");
    readyEffects[2] = parameters.GetKeyValueParticleEffect("ready_effect_3");
    readyIntervalValue = parameters.GetKeyValueFloat("ready_effect_emit_interval");
    // Perk levels add whole charges: 3 from the parameter and level 2 make 5. The charge is set
    // afterwards so that it starts from the final maximum.
    maxCharges =
        parameters.GetFloat("max_charges", 3.0f) + (float)ActorRules_GetMetaPerkLevel("teleport_charges");
    charge = FullCharge();
}

// Returns -1 for "no direction"; callers treat any negative angle that way, while 0 is a valid
// heading along +x. The owner is checked first because the cached pointer refers to a value held
// by that actor.
float AIBehaviorTeleport::TeleportAngle() const
{
    return owner.Get() != nullptr && teleportAngleValue != nullptr ? teleportAngleValue->value : -1.0f;
}

void AIBehaviorTeleport::Update(SOActor* actor, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    actors::Player* player = PlayerRules_FindPlayerByActor(actor);
    bool inMech = player != nullptr && player->IsRidingMech();
    SOActor* root = SOActor_GetRootOwner(actor);
    // Runs on the first update and again whenever the root owner changes, as the cached pointers
    // belong to one particular root. The values are added first so that the lookups after them
    // find something.
    if (root != nullptr && owner.Get() != root)
    {
        owner = ActorHandle(root);
        GetOrAddActorFloat(root, "teleport_cooldown_ratio", 0.0f);
        GetOrAddActorFloat(root, "teleport_max_charges", 0.0f);
        GetOrAddActorFloat(root, "teleport_angle", 0.0f);
        cooldownRatioValue = root->keyValues.GetKeyValueFloat("teleport_cooldown_ratio");
        maxChargesValue = root->keyValues.GetKeyValueFloat("teleport_max_charges");
        teleportAngleValue = root->keyValues.GetKeyValueFloat("teleport_angle");
    }
    // Charge is counted in milliseconds of cooldown, so the ratio is a number of charges: 4500
    // with a cooldown of 3 seconds gives 1.5. It is taken before this frame's refill.
    float ratio = cooldownTime > 0.0f ? (float)charge / (cooldownTime * 1000.0f) : 0.0f;
    if (cooldownRatioValue != nullptr)
    {
        cooldownRatioValue->value = ratio;
    }
    if (maxChargesValue != nullptr)
    {
        maxChargesValue->value = maxCharges;
    }
    // A divisor of the refill, so values below 1 speed it up. In a mech the modifier is ignored.
    float k = inMech ? 1.0f : GetModifierMultiplier("teleport_cooldown_increase", actor, true);
    if (player != nullptr && actor->GetHitPoints() < 0.25f * actor->properties.maxHitPoints)
    {
        // Players below a quarter of their hit points recover faster: with k going from 1 to 0.9,
        // a frame of 18 ms refills 20 ms.
        k -= 0.1f;
    }
    // Modifiers may push k to zero or below, which would break the division or drain the charge.
    k = k < 1e-6f ? 1e-6f : k;
    // Computed in 64 bits and limited to full before narrowing, since a tiny k can make the sum
    // exceed 32 bits.
    int64_t refilled = (int64_t)(dt * 1000.0f / k + (float)charge);
    int32_t full = FullCharge();
    charge = refilled < full ? (int32_t)refilled : full;
    if (inMech)
    {
        return;
    }

    // Selects the effect by whole charges: a ratio from 1 up to 2 gives 0, 2.4 gives 1, and 3 or
    // more gives 2.
    int index = (int)(ratio - 1.0f);
    index = index < 0 ? 0 : (index > 2 ? 2 : index);
    ParticleEffect* effect = readyEffects[index] != nullptr ? readyEffects[index]->value : nullptr;
    float emitInterval = readyIntervalValue != nullptr ? readyIntervalValue->value : 0.0f;
    bool allowed = !PlayerRules_IsTeleportDisabled();
    if (ratio < 1.0f || !allowed)
    {
        DeleteReadyEmitter();
    }
    if (readyEmitter.Get() == nullptr && ratio >= 1.0f && allowed)
    {
        if (effect == nullptr || emitInterval <= 0.0f)
        {
            return;
        }
        readyEmitter = StageObjectHandle(stage->CreateParticleEmitter(Vector3()));
        // Matches no index, so the block below must set up the new emitter.
        readyIndex = -1;
    }
    SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(readyEmitter.Get());
    if (emitter == nullptr)
    {
        return;
    }
    // Set up only when the charge level changes; otherwise the Simulate call would advance the
    // emitter by two extra intervals in each frame.
    if (index != readyIndex)
    {
        readyIndex = index;
        emitter->SetEffectAndInterval(effect, emitInterval);
        emitter->GetCore().number_of_times_to_emit = -1;
        // Shows at once instead of after the first interval.
        emitter->Simulate(2.0f * emitInterval);
    }
    Matrix4 chest = actor->GetBoneTransform("chest");
    // The last column of the matrix is the bone's position. Negating its first column turns the
    // emitter half a turn away from the bone's x axis.
    stage->SetObjectTransform(emitter, Vector3{chest.At(0, 3), chest.At(1, 3), chest.At(2, 3)},
                              atan2f(-chest.At(1, 0), -chest.At(0, 0)), 1.0f);
}

void AIBehaviorTeleport::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    actors::Player* player = PlayerRules_FindPlayerByActor(actor);
    bool inMech = player != nullptr && player->IsRidingMech();
    int32_t one = OneCharge();
    float angle = TeleportAngle();
    if (message.command == w.dealt_damage)
    {
        // Works only below one charge and stops at one, so damage can restore a teleport but not
        // stock up several. With one = 3000 and 100 maximum hit points, an amount of 10 adds 3000
        // * 4 * 10 / 100 = 1200.
        if (player != nullptr && charge < one && actor->properties.maxHitPoints > 0.0f)
        {
            // Losing a quarter of one's hit points refills a whole charge.
            int64_t refilled = (int64_t)((float)one * 4.0f * message.amount / actor->properties.maxHitPoints +
                                         (float)charge);
            charge = refilled < one ? (int32_t)refilled : one;
        }
    }
    else if (busy && message.command == w.teleport)
    {
        busy = false;
        // A mech is not relocated: it dashes by velocity along the angle, without path effects.
        if (inMech)
        {
            if (angle >= 0.0f)
            {
                actor->velocity = Vector3{3500.0f * cosf(angle), 3500.0f * sinf(angle), 0.0f};
            }
        }
        else
        {
            // Has to come before the move: it receives the actor's live position as the start, and
            // after the move the path would have no length.
            ApplyPathEffects(actor, actor->transform.worldPosition, destination);
            stage->SetObjectPosition(actor, destination);
            actor->PlayAnimation("teleport_end");
        }
        if (angle >= 0.0f)
        {
            // Emitted after the move, so on foot it appears at the arrival point.
            EmitAt(actor, EffectParameter(parameters, "end_effect"), angle);
        }
    }
    else if (!busy && message.command == w.teleport_start && charge >= one)
    {
        if (inMech)
        {
            charge -= one;
            lastTeleportTime = (int32_t)stage->GetTime();
            // Set before the message goes out, because the teleport branch ignores the command
            // unless busy is true.
            busy = true;
            actor->PlayAnimation("dash_start");
            StageMessage jump;
            jump.command = w.teleport;
            stage->SendMessage(actor, jump);
            if (angle >= 0.0f)
            {
                EmitAt(actor, EffectParameter(parameters, "start_effect"), angle);
            }
        }
        else
        {
            Vector3 from = actor->transform.worldPosition;
            destination = FindDestination(actor);
            // A blocked or too short jump costs no charge and leaves the state untouched.
            if (Distance3(destination, from) > minDistance)
            {
                charge -= one;
                lastTeleportTime = (int32_t)stage->GetTime();
                busy = true;
                actor->PlayAnimation("teleport_start");
                if (GameActorAI* brain = dynamic_cast<GameActorAI*>(actor->GetAI()))
                {
                    brain->OnTeleport(actor, from, destination);
                }
                if (angle >= 0.0f)
                {
                    EmitAt(actor, EffectParameter(parameters, "start_effect"), angle);
                }
            }
        }
    }
    // Stands apart from the chain above so that it is tested for every command. Clearing busy
    // cancels a jump that has started but not yet happened.
    if (message.command == w.disable || message.command == w.self_destruct ||
        message.command == w.death_start)
    {
        busy = false;
        DeleteReadyEmitter();
    }
}

// Searches along the teleport angle from the full distance inwards and takes the first valid spot,
// so a longer jump wins over an exact direction.
Vector3 AIBehaviorTeleport::FindDestination(SOActor* actor)
{
    Vector3 result = actor->transform.worldPosition;
    float a = TeleportAngle();
    if (a < 0.0f)
    {
        return result;
    }
    float radius = actor->colliderBounds.radius_xy;
    float m = GetModifierMultiplier("teleport_distance_increase", actor, true);
    // The radius divides the distance below, so it must be positive.
    if (!(radius > 0.0f))
    {
        return result;
    }
    // Enough steps to keep the spacing below one radius: a distance of 200 and a radius of 20 give
    // 11 steps of about 18.2, running from 200 down to 18.2.
    int n = (int)(m * preferredDistance / radius + 1.0f);
    const Vector3& p = actor->transform.worldPosition;
    // In radians, straight ahead first and then alternating sides; the five are tried at one
    // length before it is shortened.
    const float offsets[] = {0.0f, -0.1f, 0.1f, -0.2f, 0.2f};
    for (int i = 0; i < n; ++i)
    {
        float length = (1.0f - (float)i / (float)n) * preferredDistance * m;
        for (float offset : offsets)
        {
            float x = p.x + length * cosf(a + offset);
            float y = p.y + length * sinf(a + offset);
            if (IsTeleportDestinationValid(actor, x, y, radius))
            {
                return Vector3{x, y, 0.0f};
            }
        }
    }
    return result;
}

// Collects pickups and damages enemies between the two points.
void AIBehaviorTeleport::ApplyPathEffects(SOActor* actor, const Vector3& from, const Vector3& to)
{
    Stage* stage = Actors_GetStage(actor);
    if (stage == nullptr)
    {
        return;
    }
    // The query circle is centred on the middle of the path and has the path as its diameter:
    // (0,0) to (200,0) gives centre (100,0) and reach 100.
    float mx = 0.5f * (from.x + to.x);
    float my = 0.5f * (from.y + to.y);
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float reach = 0.5f * sqrtf(dx * dx + dy * dy);
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadius(found, mx, my, reach);
    // Copied: collecting and damage query the stage again.
    Array<ActorHandle> candidates;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        if (candidate != nullptr && candidate != actor)
        {
            candidates.Add(ActorHandle(candidate));
        }
    }
    int32_t level = ActorRules_GetMetaPerkLevel("dimensional_teleport");
    const ActorFriendGroup* enemies = ActorRules_GetEnemiesGroup();
    for (const ActorHandle& handle : candidates)
    {
        // Resolved again here, since handling an earlier candidate may have removed this one.
        SOActor* candidate = SOActor_From(handle.Get());
        if (candidate == nullptr)
        {
            continue;
        }
        const Vector3& c = candidate->transform.worldPosition;
        float ex = c.x - mx;
        float ey = c.y - my;
        // Keeps centres inside the circle and within 60 units of the line. For the path above,
        // (100,50) passes, (100,70) is too far from the line, and (10,60) is about 108 from the
        // middle and fails.
        if (sqrtf(ex * ex + ey * ey) > reach ||
            PointToLineDistance(from.x, from.y, to.x, to.y, c.x, c.y, nullptr) > 60.0f)
        {
            continue;
        }
        if (Actors_HasTag(candidate, "COLLECTIBLE") && AIBehaviorCollector::CanCollect(actor, candidate))
        {
            // The pickup is applied while the collectible still exists, and only then is it
            // killed.
            AIBehaviorCollector::ApplyPickup(actor, candidate);
            stage->KillActor(candidate);
        }
        // Without the perk nothing is damaged; level 2 deals 20 to each enemy on the path.
        if (level > 0 && candidate->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) && enemies != nullptr &&
            enemies->IsFriendOf(candidate))
        {
            stage->DealDamage(actor, candidate, DAMAGE_TYPE_DASH, 10.0f * (float)level);
        }
    }
}
