/*
 * Heals nearby friends at intervals and throws out fragments when an actor dies. The healer copies
 * its parameters into fields at game start, gathers time in Update and, once an interval is full,
 * queries the stage, filters the friends found and heals them. The fragment behaviour keeps no
 * fields of its own here: it reads its parameters when the death message arrives and fires one
 * volley through ProjectileLauncher.
 */
#include "actors/behaviors/AIBehaviorAreaHeal.h"

#include <cstdlib>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/FriendGroups.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "actors/weapons/ProjectileLauncher.h"
#include "content/ParticleEffect.h"
#include "world/Stage.h"

namespace
{
// Creates the effect as null only when the store has no value of that name, so one already set is
// kept. The persistent flag is set in both cases.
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

// A missing parameter leaves the field as it is, so the value from Reset stays in force.
void ReadFloat(const KeyValueStore& store, const char* name, float* field)
{
    if (KeyValueFloat* value = store.GetKeyValueFloat(name))
    {
        *field = value->value;
    }
}

void ReadEffect(const KeyValueStore& store, const char* name, ParticleEffect** field)
{
    if (KeyValueParticleEffect* value = store.GetKeyValueParticleEffect(name))
    {
        *field = value->value;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// AreaHeal.

void AIBehaviorAreaHeal::Reset()
{
    healInterval = 1.0f;
    healPerSecond = 0.0f;
    circleRadius = 0.0f;
    rectangleWidth = 0.0f;
    rectangleHeight = 0.0f;
    healEffectInterval = 0.0f;
    emitInterval = 0.0f;
    healEffect = nullptr;
    effect = nullptr;
    timer = 0.0f;
}

// These defaults win over those in Reset once OnGameStart has read them: a heal_interval left
// unset becomes 10 seconds, not 1.
void AIBehaviorAreaHeal::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "heal_interval", 10.0f);
    DeclareParameterFloat(&parameters, "heal_per_second", 10.0f);
    DeclareParameterFloat(&parameters, "heal_circle_radius", 0.0f);
    DeclareParameterFloat(&parameters, "heal_rectangle_width", 0.0f);
    DeclareParameterFloat(&parameters, "heal_rectangle_height", 0.0f);
    DeclareParameterString(&parameters, "heal_type", "ELECTRIC");
    DeclareEffect(&parameters, "heal_fx");
    DeclareParameterFloat(&parameters, "heal_fx_interval", 0.5f);
    DeclareEffect(&parameters, "effect");
    DeclareParameterFloat(&parameters, "effect_emit_interval", 0.0f);
}

// The fields are copies, so a parameter changed later has no effect until this runs again.
void AIBehaviorAreaHeal::OnGameStart(SOActor* actor)
{
    (void)actor;
    ReadFloat(parameters, "heal_interval", &healInterval);
    ReadFloat(parameters, "heal_per_second", &healPerSecond);
    ReadFloat(parameters, "heal_circle_radius", &circleRadius);
    ReadFloat(parameters, "heal_rectangle_width", &rectangleWidth);
    ReadFloat(parameters, "heal_rectangle_height", &rectangleHeight);
    ReadFloat(parameters, "heal_fx_interval", &healEffectInterval);
    ReadFloat(parameters, "effect_emit_interval", &emitInterval);
    ReadEffect(parameters, "heal_fx", &healEffect);
    ReadEffect(parameters, "effect", &effect);
}

void AIBehaviorAreaHeal::Update(SOActor* actor, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    timer += dt;
    if (timer < healInterval)
    {
        return;
    }
    // A reference, so the query uses the healer's position at this moment.
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count = 0;
    // A positive radius selects the circle and the rectangle is then ignored. The circle query
    // filters by friend group itself, while the rectangle query filters only by object kind and
    // needs the loop below.
    if (circleRadius > 0.0f)
    {
        count =
            stage->QueryActorsInRadiusInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y, circleRadius);
    }
    else
    {
        int raw = stage->QueryStageObjectsInsideRectangle(found, 2048, 1u << SO_KIND_ACTOR, p.x, p.y,
                                                          rectangleWidth, rectangleHeight);
        ActorQueryFilterInFriendGroup friends(&actor->GetFriendGroup());
        for (int i = 0; i < raw; ++i)
        {
            if (friends.Accept(found[i]))
            {
                // Packs the accepted objects to the front of the same buffer; count never passes
                // i, so no unread entry is overwritten.
                found[count++] = found[i];
            }
        }
    }
    // Copied: healing may query the stage again.
    Array<ActorHandle> patients;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        // The healer may be in its own query result and is left out here.
        if (candidate != nullptr && candidate != actor)
        {
            patients.Add(ActorHandle(candidate));
        }
    }
    // Healing is a rate times the gathered time, raised by the melee damage modifier: 10 per
    // second over 0.5 s at a multiplier of 1.2 gives 6 to each patient.
    float amount = healPerSecond * timer * GetModifierMultiplier("melee_damage_increase", actor, true);
    for (const ActorHandle& handle : patients)
    {
        // Resolved again for each patient, because healing an earlier one may have removed this
        // actor; the handle then gives null.
        SOActor* patient = SOActor_From(handle.Get());
        // Healers do not heal each other.
        if (patient == nullptr || !patient->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) ||
            patient->HasFlags(ACTOR_FLAG_PROJECTILE) || patient->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE) ||
            Actors_HasTag(patient, "HEALER"))
        {
            continue;
        }
        stage->HealActor(patient, amount);
        if (healEffect != nullptr)
        {
            float at[3] = {patient->transform.worldPosition.x, patient->transform.worldPosition.y,
                           patient->transform.worldPosition.z};
            float direction[3] = {0.0f, 0.0f, 0.0f};
            ParticleEffectManager::GetInstance()->SpawnEffect(
                healEffect, SOActor_GetStageParticleSystem(stage), at, direction, 0.0f, nullptr, true);
        }
    }
    // Plays on each full interval, even when nobody was healed.
    actor->PlayAnimation("healer");
    // Carries the remainder over to keep the rhythm: an interval of 0.5 reached at 0.6 leaves 0.1.
    // An interval shorter than the step starts from 0 instead, since the remainder would otherwise
    // grow with every update.
    timer = healInterval < dt ? 0.0f : timer - healInterval;
}

// ---------------------------------------------------------------------------------------------------------
// FragmentsOnDeath.

void AIBehaviorFragmentsOnDeath::DeclareParameters()
{
    DeclareParameterActorType(&parameters, "fragment_actor", nullptr);
    DeclareParameterInteger(&parameters, "fragment_count_minimum", 1);
    DeclareParameterInteger(&parameters, "fragment_count_maximum", 1);
    DeclareParameterBoolean(&parameters, "fragment_even_spread", true);
}

// Picks a whole number from minimum to maximum, both included: for 2 and 4 the span is 3, and a
// random 7 gives 2 + 7 % 3 = 3.
int32_t AIBehaviorFragmentsOnDeath::ComputeCount(int32_t minimum, int32_t maximum)
{
    // A maximum below the minimum would divide by zero or below; content gets the minimum instead.
    if (maximum <= minimum)
    {
        return minimum;
    }
    // Computed in 64 bits because the difference of two 32-bit limits, plus one, may not fit in
    // 32.
    int64_t span = (int64_t)maximum - (int64_t)minimum + 1;
    return (int32_t)((int64_t)minimum + (int64_t)rand() % span);
}

void AIBehaviorFragmentsOnDeath::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr || message.command == 0 || message.command != g_commandWords.death_start)
    {
        return;
    }
    // Without a fragment type the actor dies without fragments.
    ActorType* type = parameters.GetActorType("fragment_actor", nullptr);
    if (type == nullptr)
    {
        return;
    }
    ProjectileShot shot;
    shot.projectileType = type;
    shot.projectilesPerShot = ComputeCount(parameters.GetInteger("fragment_count_minimum", 1),
                                           parameters.GetInteger("fragment_count_maximum", 1));
    shot.accuracySpread = 6.2831855f;
    // Maps a random 0 to -pi and 2147483647 to pi, so the volley as a whole is turned to a random
    // heading.
    shot.angleOffset = (float)rand() * (6.2831855f / 2147483647.0f) - 3.1415927f;
    shot.boneName.Assign("muzzle");
    // The launcher holds no state, so a temporary one is enough.
    ProjectileLauncher launcher;
    launcher.Fire(actor, shot);
}
