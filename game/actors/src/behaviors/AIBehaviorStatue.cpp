/*
 * Runs a statue that summons waves of growing stage until it destroys itself or is killed. On a
 * timer, Update sends the actor a prefab path; OnMessage queues it and plays an animation, and a
 * later spawn message makes SpawnNext place it. SpawnNext also advances spawnCounter, which Update
 * reads to pick the next prefab or, past the last one, to begin the final stage. The death handler
 * then uses finalStageReached to choose between completion and a perk drop. Requests with an actor
 * type share the same queue.
 */
#include "actors/behaviors/AIBehaviorStatue.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorPositions.h"
#include "actors/collision/ActorRulesHooks.h"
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
constexpr float kTwoPi = 6.28318530717958f;
// The order is the order of the stages, and each entry serves for three counts of spawnCounter.
// Adding or removing a path therefore moves the final stage by three.
const char* const kStages[] = {"stages/prefabs/3-dagons.xml", "stages/prefabs/5-dagons.xml",
                               "stages/prefabs/7-dagons.xml", "stages/prefabs/bullfish-4-dagons.xml",
                               "stages/prefabs/3-bullfish.xml"};
const char* const kFinalPrefab = "stages/prefabs/shoggoths.xml";

float CollisionRadius(const SOActor* actor)
{
    // Prefers the actor's own bounds, then its collider, and falls back to 0 when neither gives a
    // radius.
    if (actor->colliderBounds.radius_xy > 0.0f)
    {
        return actor->colliderBounds.radius_xy;
    }
    return actor->collider != nullptr ? actor->collider->radius_xy : 0.0f;
}

// -10 .. 10.
float Jitter()
{
    return Actors_RandomFraction() * 20.0f - 10.0f;
}
} // namespace

void AIBehaviorStatue::Reset()
{
    // Emptied first so that a repeated reset does not append the same paths again.
    prefabs.Empty();
    for (const char* path : kStages)
    {
        prefabs.Add(String(path));
    }
    lastSpawnTime = 0;
    spawnCounter = 0;
    finalStageReached = false;
    // The cast drops fractions: a parameter of 5.9 becomes 5 whole seconds.
    spawnInterval = (int32_t)parameters.GetFloat("spawn_interval", 5.0f);
}

void AIBehaviorStatue::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "spawn_interval", 5.0f);
}

void AIBehaviorStatue::OnGameStart(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    lastSpawnTime = (int32_t)stage->GetTime();
    stage->SendCommand(actor, g_commandWords.destroy_obstacles);

    // Halves the difficulty and rounds halves up, with at most 3 cultists: 0 gives 0, 1 and 2 give
    // 1, 3 and 4 give 2, and from 5 on it is 3.
    int32_t n = (int32_t)roundf((float)BehaviorRules_GetActiveDifficulty() / 2.0f);
    n = n < 3 ? n : 3;
    Stage* current = GetCurrentStage();
    ActorType* cultist =
        n > 0 ? ActorTypeRegistry::Global().GetActorType("actors/monsters/cultist.xml", true) : nullptr;
    for (int32_t i = 0; i < n && current != nullptr && cultist != nullptr; ++i)
    {
        Vector3 spot;
        // A cultist without a free spot is skipped and not tried again.
        if (!FindSpawnPositionInRadius(&spot, actor->transform.worldPosition, true, 300.0f, 60.0f))
        {
            continue;
        }
        float facing = kTwoPi * Actors_RandomFraction();
        SOActor* created = SOActor_From(current->CreateActor(cultist, spot, false, facing));
        if (created != nullptr)
        {
            current->SendCommand(created, g_commandWords.apply_modifiers);
        }
    }
}

void AIBehaviorStatue::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    int64_t now = stage->GetTime();
    // While spawning is not allowed the timer is left untouched, so an overdue wave starts on the
    // first update that permits it.
    if (!(now - (int64_t)lastSpawnTime > (int64_t)spawnInterval * 1000) || !BehaviorRules_CanSpawnEnemies())
    {
        return;
    }
    lastSpawnTime = (int32_t)now;
    // Three counts share one prefab: 0 to 2 give index 0, 3 to 5 give 1, and 12 to 14 give 4. At
    // 15 the index is 5, beyond the five paths, and the final stage begins.
    int index = (int)floorf((float)spawnCounter * 0.33333334f);
    if (index >= 0 && index < prefabs.Count())
    {
        StageMessage message;
        message.command = g_commandWords.start_spawn_enemy;
        message.text = prefabs[index].CStr();
        message.parameter = 1;
        stage->SendMessage(actor, message);
        actor->PlayAnimation("long_spawn");
        return;
    }
    // Recorded before the self-destruct command at the end, so that code handling the death finds
    // this damage type.
    actor->keyValues.SetInteger("last_damage_type", DAMAGE_TYPE_SELF_DESTRUCT);
    stage->AddPrefab(kFinalPrefab, actor->transform.worldPosition, actor->transform.GetWorldAngle());
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    if (PlayerRules_GetGameMode() != 1 &&
        CV_HookSet(services.addPulseSummoningWave, "ActorBehaviorServices.addPulseSummoningWave"))
    {
        services.addPulseSummoningWave(400.0f, 0.1f, services.user);
    }
    if (CV_HookSet(services.recordStatueFinalStage, "ActorBehaviorServices.recordStatueFinalStage"))
    {
        services.recordStatueFinalStage((uint32_t)now, services.user);
    }
    // Has to be set before self_destruct is sent, because the death handler reads it; otherwise
    // the statue would count as killed early and drop a perk.
    finalStageReached = true;
    ActorRules_AddCameraShake(5.0f, 10.0f, 4.0f);
    stage->SendCommand(actor, g_commandWords.self_destruct);
}

void AIBehaviorStatue::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    if (message.command == w.death_start)
    {
        StageMessage leave;
        leave.command = w.unregister_spawner;
        leave.handle = StageObjectHandle(actor);
        leave.sender = StageObjectHandle(actor);
        stage->SendMessageToListener(leave);
        KeyValueStageObjectReference* anchor =
            actor->keyValues.GetKeyValueStageObjectReference("anchor_marker");
        StageObject* marker = anchor != nullptr ? anchor->GetStageObject() : nullptr;
        // The marker can be gone before the statue, so it is only changed while it is live.
        if (marker != nullptr && marker->IsLive())
        {
            marker->keyValues.Remove("statue");
        }
        if (finalStageReached)
        {
            if (CV_HookSet(services.countCompletedStatue, "ActorBehaviorServices.countCompletedStatue"))
            {
                services.countCompletedStatue(services.user);
            }
            if (CV_HookSet(services.raiseDifficultyStep, "ActorBehaviorServices.raiseDifficultyStep"))
            {
                services.raiseDifficultyStep(services.user);
            }
        }
        else if (!PlayerRules_HasLevelEnded() &&
                 CV_HookSet(services.dropPerkPickup, "ActorBehaviorServices.dropPerkPickup"))
        {
            services.dropPerkPickup(true, actor->transform.worldPosition, services.user);
        }
        return;
    }
    if (message.command == w.start_spawn_enemy)
    {
        ActorType* type = (ActorType*)message.data;
        // A type in data wins, and the text then holds elite upgrades. Without a type the text is
        // a prefab path. With neither, nothing is queued and only the animation plays, which is
        // how SpawnNext asks for a retry.
        if (type != nullptr)
        {
            SpawnRequest request;
            request.actorType = type;
            request.eliteUpgrades = message.text.CStr();
            request.count = message.parameter;
            requests.Add(request);
        }
        else if (!message.text.IsEmpty())
        {
            SpawnRequest request;
            request.prefabPath = message.text.CStr();
            request.count = 1;
            requests.Add(request);
        }
        actor->PlayAnimation("spawn");
        return;
    }
    if (message.command == w.spawn_enemy)
    {
        SpawnNext(actor);
        return;
    }
    if (message.command == w.destroy_obstacles)
    {
        if (actor->keyValues.GetBoolean("destroy_obstacles", false))
        {
            float radius = CollisionRadius(actor) + 60.0f;
            float angle = actor->transform.GetWorldAngle();
            DestroyObstaclesAround(actor, 0.0f, 0.0f, radius);
            // Clears a second circle 120 units ahead of the statue, in the direction it faces.
            DestroyObstaclesAround(actor, 120.0f * cosf(angle), 120.0f * sinf(angle), radius);
        }
    }
}

void AIBehaviorStatue::SpawnNext(SOActor* actor)
{
    if (requests.Count() == 0 || actor == nullptr)
    {
        return;
    }
    // Counts each attempt with a waiting request, even one that places nothing, so retries also
    // move the statue towards its final stage.
    spawnCounter++;
    SpawnRequest request = requests[requests.Count() - 1];
    requests.RemoveAt(requests.Count() - 1);
    Stage* stage = GetCurrentStage();
    Vector3 centre = actor->transform.worldPosition;
    float baseFacing = actor->transform.GetWorldAngle();
    int32_t spawned = 0;
    bool prefab = request.actorType == nullptr;
    // Places at most five actors per call; the rest goes back into the queue below.
    for (int32_t i = 0; i < 5 && i < request.count && stage != nullptr; ++i)
    {
        if (!BehaviorRules_CanSpawnEnemies())
        {
            break;
        }
        Vector3 position = centre;
        float facing = baseFacing;
        if (actor->HasFlags(ACTOR_FLAG_SOLID))
        {
            // Prefabs need one and a half cells of room, actors their own radius but at least 45.
            // With a statue radius of 40 and an actor radius of 20, the distance is 40 + 10 + 45 =
            // 95.
            float clearance = prefab ? 1.5f * (float)stage->GetCellSize()
                                     : fmaxf(request.actorType->collider.radius_xy, 45.0f);
            float distance = CollisionRadius(actor) + 10.0f + clearance;
            for (int j = 0; j < 10; ++j)
            {
                float step = (float)j * kTwoPi / 10.0f;
                // Tries alternate between the two sides of the facing: 0, -36, +72, -108, +144
                // degrees and so on. The ten tries cover all ten steps of 36 degrees once.
                float angle = (j % 2 == 0) ? baseFacing + step : baseFacing - step;
                float x = centre.x + distance * cosf(angle) + Jitter();
                float y = centre.y + distance * sinf(angle) + Jitter();
                // Start and end of the sweep are the same point, so this tests a standing circle.
                // If no try passes, position and facing keep the statue's own values.
                if (stage->IsCircleSweepClear(x, y, x, y, false, nullptr, 0, clearance, -20.0f) &&
                    IsReachableByAnyPlayer(x, y))
                {
                    position = Vector3{x, y, 0.0f};
                    facing = angle;
                    break;
                }
            }
        }
        if (!prefab)
        {
            SOActor* created = SOActor_From(stage->CreateActor(request.actorType, position, false, facing));
            if (created == nullptr)
            {
                continue;
            }
            const char* text = request.eliteUpgrades.CStr();
            // Sends the comma-separated upgrades one at a time: "a,b" sends a, then b. An empty
            // list sends nothing, and a trailing comma adds no empty part.
            while (text[0] != '\0')
            {
                const char* comma = strchr(text, ',');
                size_t length = comma != nullptr ? (size_t)(comma - text) : strlen(text);
                // An over-long part is sent empty, as the reader's fixed buffer did.
                String part = length <= 1022 ? String(text, (int)length) : String("");
                Actors_SendWord(created, g_commandWords.add_elite_upgrade, part.CStr(), true);
                if (comma == nullptr)
                {
                    break;
                }
                text = comma + 1;
            }
            stage->SendCommand(created, g_commandWords.apply_modifiers);
            spawned++;
        }
        else if (!request.prefabPath.IsEmpty())
        {
            stage->AddPrefab(request.prefabPath.CStr(), position, facing);
            // Prefab requests are queued with a count of 1, so one placement completes them.
            spawned = 1;
        }
    }
    // Failed creations count as remaining too: from a count of 8 with 4 created, 4 are queued
    // again.
    int32_t remaining = request.count - spawned;
    if (remaining > 0)
    {
        request.count = remaining;
        requests.Add(request);
        // Waits 1.5 to 2 when nothing could be placed, and 0.5 to 1 when at least part of the
        // request succeeded.
        float delay = (spawned == 0 ? 1.5f : 0.5f) + 0.5f * Actors_RandomFraction();
        Stage* own = Actors_GetStage(actor);
        if (own != nullptr)
        {
            // The command names no type or path, so its handler adds no second request; it replays
            // the animation for the one just put back.
            own->SendDelayedCommand(actor, actor, g_commandWords.start_spawn_enemy, delay);
        }
    }
}
