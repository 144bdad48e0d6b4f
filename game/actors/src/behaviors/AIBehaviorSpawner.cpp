/*
 * Creates enemies in two ways: on request through a spawner, or when an actor dies. The spawner
 * works in two steps: a start message stores a request and plays the spawn animation, and a later
 * spawn message takes one request and creates its actors. Each request stands for spawn places
 * booked elsewhere, which must be handed back when it is finished or dropped. The death behaviour
 * keeps no queue and creates its actors directly while handling the death message.
 */
#include "actors/behaviors/AIBehaviorSpawner.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorPositions.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
constexpr float kTwoPi = 6.28318530717958f;

bool TypeHasTag(const ActorType* type, const char* tag)
{
    // The null test matters because reservations are also released for requests without a type;
    // those count as not having the tag.
    return type != nullptr && type->tags.Test(Actors_TagIndex(tag));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Spawner.

void AIBehaviorSpawner::Reset()
{
    fastSpawnsLeft = 2;
    mechUnlocked = false;
    spawningEnabled = true;
}

void AIBehaviorSpawner::OnGameStart(SOActor* actor)
{
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    // The spawner is announced by one route only, the hook or else the listener message, so it is
    // not registered twice.
    if (services.addSpawner != nullptr)
    {
        services.addSpawner(actor, services.user);
    }
    else if (Stage* stage = Actors_GetStage(actor); stage != nullptr && actor != nullptr)
    {
        // The game listener keeps the spawner list when no direct hook is there.
        StageMessage message;
        message.command = g_commandWords.register_spawner;
        message.sender = StageObjectHandle(actor);
        stage->SendMessageToListener(message);
    }
    const PlayerServices& player = Actors_GetPlayerServices();
    mechUnlocked = CV_HookSet(player.isMetaPerkActive, "PlayerServices.isMetaPerkActive") &&
                   player.isMetaPerkActive("mech", player.user);
}

void AIBehaviorSpawner::OnMessage(SOActor* actor, const StageMessage& message)
{
    // Once disabled, the spawner ignores further messages, including spawn messages still on their
    // way from an animation; only Reset enables it again.
    if (!spawningEnabled || actor == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    if (message.command == w.start_spawn_enemy)
    {
        SpawnRequest request;
        // The sender must put an ActorType pointer in data. The cast is unchecked and the request
        // only keeps the pointer, so the type has to outlive the queue.
        request.actorType = (ActorType*)message.data;
        request.eliteUpgrades = message.text.CStr() != nullptr ? message.text.CStr() : "";
        request.count = message.parameter;
        requests.Add(request);
        float speed = 1.0f;
        if (mechUnlocked)
        {
            // With the perk, the first two requests after a reset play at five times the speed,
            // and the third plays at normal speed. Difficulty multiplies on top: a fast spawn at
            // difficulty 2 runs at 5.0 * 1.5 = 7.5.
            speed = fastSpawnsLeft > 0 ? 5.0f : 1.0f;
        }
        else
        {
            fastSpawnsLeft = 0;
        }
        int32_t difficulty = BehaviorRules_GetActiveDifficulty();
        if (difficulty == 1)
        {
            speed *= 1.2f;
        }
        else if (difficulty == 2)
        {
            speed *= 1.5f;
        }
        float delay = 0.0f;
        actor->PlayAnimationWithDelay("spawn", &delay, speed);
        // The counter may run below zero; the test above only asks whether it is positive.
        fastSpawnsLeft--;
        return;
    }
    if (message.command == w.disable)
    {
        actor->StopAnimation("spawn", 0.0f);
        // Each dropped request gives back the spawn places it booked, or the level's cap shrinks for good.
        for (const SpawnRequest& request : requests)
        {
            ReleaseReservation(request);
        }
        requests.Empty();
        spawningEnabled = false;
        return;
    }
    if (message.command == w.spawn_enemy)
    {
        SpawnNext(actor);
    }
}

void AIBehaviorSpawner::SpawnNext(SOActor* actor)
{
    if (requests.Count() == 0 || actor == nullptr)
    {
        return;
    }
    // The newest request is served first. It is copied before the removal because a reference into
    // the array would not survive it.
    SpawnRequest request = requests[requests.Count() - 1];
    requests.RemoveAt(requests.Count() - 1);
    ActorType* type = request.actorType;
    if (type == nullptr)
    {
        // Nothing to spawn, but the places were booked when the request was made.
        ReleaseReservation(request);
        return;
    }
    Stage* stage = GetCurrentStage();
    Vector3 centre = actor->transform.worldPosition;
    float facing = actor->transform.GetWorldAngle();
    float r = type->collider.radius_xy;
    for (int32_t i = 0; i < request.count && stage != nullptr; ++i)
    {
        // Spreads the group evenly on a circle of one collider radius: a count of 4 gives 0, 90,
        // 180 and 270 degrees. A single actor therefore lands one radius along x, not on the
        // centre. The division is not reached with a count of 0, since the loop does not run.
        float a = kTwoPi * (float)i / (float)request.count;
        Vector3 point{centre.x + r * cosf(a), centre.y + r * sinf(a), centre.z};
        SOActor* spawned = SOActor_From(stage->CreateActor(type, point, false, facing));
        if (spawned != nullptr && !request.eliteUpgrades.IsEmpty())
        {
            StageMessage upgrade;
            upgrade.command = g_commandWords.add_elite_upgrade;
            upgrade.text = request.eliteUpgrades.CStr();
            upgrade.flag = true;
            stage->SendMessage(spawned, upgrade);
        }
    }
    // The whole reservation goes back whether or not every creation succeeded.
    ReleaseReservation(request);
}

// Must run exactly once for each request that leaves the queue, with its full count. A second call
// would give back places that were not booked.
void AIBehaviorSpawner::ReleaseReservation(const SpawnRequest& request)
{
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    if (CV_HookSet(services.releaseSpawns, "ActorBehaviorServices.releaseSpawns"))
    {
        services.releaseSpawns(request.count, TypeHasTag(request.actorType, "SHOOTER"), services.user);
    }
}

// ---------------------------------------------------------------------------------------------------------
// SpawnOnDeath.

void AIBehaviorSpawnOnDeath::DeclareParameters()
{
    DeclareParameterString(&parameters, "actor_type", "actors/monsters/piggy.xml");
    DeclareParameterString(&parameters, "prevent_spawn_when_killed_by_damage_type", "");
    DeclareParameterInteger(&parameters, "count", 1);
    DeclareParameterFloat(&parameters, "chance", 1.0f);
}

void AIBehaviorSpawnOnDeath::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr || message.command == 0 || message.command != g_commandWords.death_start)
    {
        return;
    }
    const char* prevent = parameters.GetString("prevent_spawn_when_killed_by_damage_type", "");
    if (prevent != nullptr && prevent[0] != '\0')
    {
        KeyValueInteger* last = actor->keyValues.GetKeyValueInteger("last_damage_type");
        // Without a recorded last damage type the spawn is not prevented.
        if (last != nullptr && strcmp(Actors_GetDamageTypeName(last->value), prevent) == 0)
        {
            return;
        }
    }
    float r = (float)rand() / 2147483647.0f;
    // The comparison is inclusive and r does not exceed 1, so a chance of 1.0 always passes. At
    // 0.25, an r of 0.3 stops the whole group, as there is one roll per death and not one per
    // actor.
    if (!(parameters.GetFloat("chance", 1.0f) >= r))
    {
        return;
    }
    const char* path = parameters.GetString("actor_type", nullptr);
    if (path == nullptr || path[0] == '\0')
    {
        return;
    }
    ActorType* type = ActorTypeRegistry::Global().GetActorType(path, true);
    Stage* stage = actor->GetStage();
    if (type == nullptr || stage == nullptr)
    {
        return;
    }
    int32_t count = parameters.GetInteger("count", 1);
    Vector3 centre = actor->transform.worldPosition;
    float angle = actor->transform.GetWorldAngle();
    ActorPerks* dyingPerks = Actors_GetPerks(actor);
    for (int32_t i = 0; i < count; ++i)
    {
        Vector3 at = centre;
        // When no free position is found, the actor is still created, on the spot of the death.
        if (!FindSpawnPositionInRadius(&at, centre, false, 50.0f, 20.0f))
        {
            at = centre;
        }
        SOActor* spawned = SOActor_From(stage->CreateActor(type, at, false, angle));
        if (spawned == nullptr)
        {
            continue;
        }
        ActorPerks* perks = Actors_GetPerks(spawned);
        // Perks pass on only when both the dying and the new actor carry the friend or foe flag,
        // and only those that ActorRules_FindPerk also finds.
        if (actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) && spawned->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) &&
            dyingPerks != nullptr && perks != nullptr)
        {
            for (int k = 0; k < dyingPerks->GetNumberOfPerks(); ++k)
            {
                PerkDefinition* perk = dyingPerks->GetPerk(k);
                if (perk != nullptr && ActorRules_FindPerk(perk->id.CStr(), 2) != nullptr)
                {
                    perks->AddPerk(perk);
                }
            }
        }
        // Sent after the perks are added, so that they are already in place when modifiers are
        // applied.
        stage->SendCommand(spawned, g_commandWords.apply_modifiers);
    }
}
