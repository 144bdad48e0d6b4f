// The spawn budget against the level's caps, the spawners, and clearing an area before a wave or a boss.
#include "rules/director/SpawnQuota.h"

#include <cmath>
#include <cstdlib>

#include "actors/collision/FriendGroups.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "cv/Core.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"
#include "rules/director/GameDirector.h"
#include "world/Stage.h"

namespace
{
// A sphere collider gives its own radius; any other collider kind falls back to the xy radius.
float TypeRadius(const ActorType* type)
{
    return type->collider.kind == COLLIDER_KIND_SPHERE ? type->collider.sphere_radius
                                                       : type->collider.radius_xy;
}

// The push of step 3 of clearing: away from the centre by what is left of the radius.
void PushOut(SOActor* actor, float x, float y, float radius, bool immune)
{
    Vector3 position = actor->transform.worldPosition;
    float dx = position.x - x;
    float dy = position.y - y;
    float d = sqrtf(dx * dx + dy * dy);
    float left = radius - d;
    // Actors beyond the radius are left alone. Written as a negated test, so a NaN distance also
    // ends here instead of reaching AddVelocity.
    if (!(left >= 0.0f))
    {
        return;
    }
    // The push grows towards the centre. With radius 200 and an actor 150 away, 50 is left, which
    // gives a speed of 500, or 100 for an actor immune to impulses.
    float speed = left * (immune ? 2.0f : 10.0f);
    // An actor exactly on the centre has no direction to go, and dividing by d would produce NaN.
    if (d <= 0.0f)
    {
        return;
    }
    actor->AddVelocity(Vector3{dx / d * speed, dy / d * speed, 0.0f});
}
} // namespace

// Goes further than ResetForLevel, which leaves spare as it is and empties the list instead of
// freeing it.
void SpawnQuota::Clear()
{
    spawners.Free();
    spare = 0;
    stopped = false;
    reserved = 0;
    reservedShooters = 0;
}

void SpawnQuota::ResetForLevel()
{
    stopped = false;
    spawners.Empty();
    reserved = 0;
    reservedShooters = 0;
}

void SpawnQuota::RegisterSpawner(StageObject* object)
{
    if (object != nullptr)
    {
        spawners.Add(StageObjectHandle(object));
    }
}

void SpawnQuota::UnregisterSpawner(StageObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    for (int i = 0; i < spawners.Count(); ++i)
    {
        if (spawners[i].Get() == object)
        {
            // Removing shifts the later entries, which does no harm because the loop ends here.
            // One call takes out one entry.
            spawners.RemoveAt(i);
            return;
        }
    }
}

// Returns null when no spawner is registered. SpawnAt accepts that and spawns nothing, so the
// result can be passed straight on.
StageObject* SpawnQuota::GetRandomSpawner() const
{
    if (spawners.Count() == 0)
    {
        return nullptr;
    }
    return spawners[rand() % spawners.Count()].Get();
}

// Grants as many of the n places as the caps leave, possibly 0, and books them. With maxEnemies
// 20, 12 living and 5 reserved, 3 are free, so a request for 5 gets 3. A shooter must fit under
// both caps: with maxShooters 4, 2 living and 1 reserved, the same request gets 1.
int32_t SpawnQuota::Reserve(int32_t n, bool shooter)
{
    const LevelState& state = GameDirector::Get().GetLevelState();
    int32_t free = state.maxEnemies - state.livingEnemies - reserved;
    if (shooter)
    {
        int32_t shooters = state.maxShooters - state.livingShooters - reservedShooters;
        free = shooters < free ? shooters : free;
    }
    // The living count can stand above the cap, which would make free negative.
    free = free > 0 ? free : 0;
    int32_t granted = n < free ? n : free;
    // A negative n is granted nothing, so reserved can't shrink here.
    granted = granted > 0 ? granted : 0;
    reserved += granted;
    if (shooter)
    {
        reservedShooters += granted;
    }
    return granted;
}

// The shooter flag must be the one given to Reserve, or reservedShooters drifts away from
// reserved.
void SpawnQuota::Release(int32_t n, bool shooter)
{
    if (n <= 0)
    {
        return;
    }
    // A place given back twice would raise the caps for the rest of the level.
    if (n > reserved || (shooter && n > reservedShooters))
    {
        CV_Core_Log(CV_LOG_WARNING, "SpawnQuota: releasing %d of %d reserved places.", n, reserved);
    }
    // Clamped at zero even after the warning: releasing 5 of 3 leaves 0, since a negative count
    // would make Reserve grant more than the caps allow.
    reserved = reserved > n ? reserved - n : 0;
    if (shooter)
    {
        reservedShooters = reservedShooters > n ? reservedShooters - n : 0;
    }
}

// Spawns up to n monsters and returns how many places were granted. A marker creates them at once
// in a ring and ignores name and delay. An actor gets a delayed command instead, and its places
// are still reserved on return.
int32_t SpawnQuota::SpawnAt(StageObject* spawner, ActorType* type, int32_t n, const char* name, float delay)
{
    if (type == nullptr || spawner == nullptr || !spawner->IsLive())
    {
        return 0;
    }
    bool named = name != nullptr && name[0] != '\0';
    // Only a named request is limited: 9 stays 9, 25 becomes 10.
    if (named && n > 9)
    {
        n = 10;
    }
    GameDirector& director = GameDirector::Get();
    bool shooter = director.TypeHasTag(type, TAG_SHOOTER);
    Stage* stage = spawner->GetStage();
    if (stage == nullptr)
    {
        return 0;
    }
    if (!spawner->IsType(SO_KIND_MARKER) && !spawner->IsType(SO_KIND_ACTOR))
    {
        return 0;
    }
    // Reserved only after every check that can refuse the spawn, so no early return leaves places
    // booked.
    int32_t granted = Reserve(n, shooter);
    if (granted <= 0)
    {
        return 0;
    }
    if (spawner->IsType(SO_KIND_MARKER))
    {
        Vector3 position = spawner->transform.worldPosition;
        float angle = spawner->transform.GetWorldAngle();
        DirectorServices& services = director.Services();
        if (CV_HookSet(services.EmitEffect, "DirectorServices.EmitEffect"))
        {
            services.EmitEffect(stage, "effects/spawn-enemy.xml", position, angle);
        }
        float r = TypeRadius(type);
        for (int32_t i = 0; i < granted; ++i)
        {
            // Spreads the monsters evenly on a circle of one type radius. Four of them stand at 0,
            // 90, 180 and 270 degrees, with offsets (0, r), (r, 0), (0, -r) and (-r, 0). A single
            // one also stands r away from the marker.
            float theta = 2.0f * 3.14159265358979f * (float)i / (float)granted;
            Vector3 at = {position.x + r * sinf(theta), position.y + r * cosf(theta), position.z};
            stage->CreateActor(type, at, false, angle);
        }
        // The monsters exist now and their game start has counted them: the places go back at once.
        Release(granted, shooter);
        return granted;
    }
    StageMessage message;
    message.command = g_commandWordIds.ids[CW_START_SPAWN_ENEMY];
    message.text = named ? name : "";
    message.parameter = granted;
    message.data = type;
    stage->SendDelayedMessage(spawner, nullptr, message, delay);
    return granted;
}

// Runs once until Clear or ResetForLevel lowers the flag. The spawners stay registered.
void SpawnQuota::StopSpawners()
{
    if (stopped)
    {
        return;
    }
    for (const StageObjectHandle& handle : spawners)
    {
        SOActor* actor = SOActor_From(handle.Get());
        if (actor != nullptr && actor->GetStage() != nullptr)
        {
            actor->GetStage()->SendCommand(actor, g_commandWordIds.ids[CW_DISABLE]);
            actor->StopAnimation("idle", 0.3f);
        }
    }
    stopped = true;
}

// Looks at living enemies only, not at reserved places, so Reserve may still grant 0 after a true
// here.
bool GameDirector::CanSpawnEnemies() const
{
    return GetEmberlineCore().GetEngineSettings().GetBoolean("update_game_mode", true) &&
           levelState.livingEnemies < levelState.maxEnemies;
}

void GameDirector::ClearArea(float x, float y, float radius)
{
    if (stage == nullptr)
    {
        return;
    }
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadius(found, x, y, radius);
    // Copied: moving a collectible queries the stage again.
    Array<StageObject*> actors;
    for (int i = 0; i < count; ++i)
    {
        actors.Add(found[i]);
    }
    for (StageObject* object : actors)
    {
        SOActor* actor = SOActor_From(object);
        if (actor == nullptr || actor->HasFlags(ACTOR_FLAG_STATIC))
        {
            continue;
        }
        if (HasTag(actor, TAG_COLLECTIBLE))
        {
            // Up to 30 tries for a spot more than 200 from the centre, whatever the radius; an
            // offset of (120, 160) is exactly 200 and is refused. If none is found, the
            // collectible stays where it is and is not pushed either.
            for (int attempt = 0; attempt < 30 && CV_HookSet(services.FindRandomFreeStagePosition,
                                                             "DirectorServices.FindRandomFreeStagePosition");
                 ++attempt)
            {
                Vector3 position;
                if (!services.FindRandomFreeStagePosition(stage, &position, 80.0f))
                {
                    continue;
                }
                float dx = position.x - x;
                float dy = position.y - y;
                if (dx * dx + dy * dy > 200.0f * 200.0f)
                {
                    stage->SetObjectPosition(actor, position);
                    break;
                }
            }
            continue;
        }
        PushOut(actor, x, y, radius, HasTag(actor, TAG_IMMUNE_TO_IMPULSE));
    }
}

// Pushes like ClearArea, but skips the source's friend group, its root owner and actors whose
// flags rule out being moved.
void GameDirector::AddImpactToEnemies(SOActor* source, float radius)
{
    if (source == nullptr || source->GetStage() == nullptr)
    {
        return;
    }
    Stage* on = source->GetStage();
    Vector3 centre = source->transform.worldPosition;
    SOActor* root = SOActor_GetRootOwner(source);
    StageObject** found = on->AcquireQueryBuffer();
    int count =
        on->QueryActorsInRadiusNotInFriendGroup(found, &source->GetFriendGroup(), centre.x, centre.y, radius);
    for (int i = 0; i < count; ++i)
    {
        SOActor* actor = SOActor_From(found[i]);
        if (actor == nullptr || actor == root || !actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) ||
            (actor->GetFlags() &
             (ACTOR_FLAG_STATIC | ACTOR_FLAG_INDESTRUCTIBLE | ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS)) != 0)
        {
            continue;
        }
        PushOut(actor, centre.x, centre.y, radius, HasTag(actor, TAG_IMMUNE_TO_IMPULSE));
    }
}

int GameDirector::CountLivingStatues() const
{
    if (stage == nullptr)
    {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        if (actor != nullptr && actor->IsAlive() && HasTag(actor, TAG_STATUE))
        {
            count++;
        }
    }
    return count;
}

bool GameDirector::HasTag(const StageObject* object, int tag) const
{
    // An id of 0 or less counts as no tag. Without the test a negative id would turn into a huge
    // index in the cast.
    int id = GetTagId(tag);
    return object != nullptr && id > 0 && object->tags.Test((uint32_t)id);
}

// Asks the type instead of an actor, so SpawnAt knows whether it needs shooter places before
// anything exists.
bool GameDirector::TypeHasTag(const ActorType* type, int tag) const
{
    int id = GetTagId(tag);
    return type != nullptr && id > 0 && type->tags.Test((uint32_t)id);
}
