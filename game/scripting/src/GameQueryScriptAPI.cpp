// The game script API's queries: hostile and friendly actors around an actor, hostile actors in a sector in
// front of it, markers and other objects by id, a marker's position and a random free spot.
#include <cmath>

#include "GameScriptNatives.h"
#include "GameScriptSupport.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "actors/collision/ActorPositions.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"

using namespace stagescript;

namespace
{
// Answers script questions about the current stage by reading arguments off the Squirrel stack,
// asking the stage for candidates and pushing back handles or a position. The two radius queries
// share one filter that thins out what the stage found, while the sector query tests angles
// instead. Returning 1 hands the script the value on top of the stack; returning 0 gives it null,
// so a failed query can be told apart from an empty array.
const char* kBadActor = "sqf_Stage_DealDamage - bad stage object index for source actor";
const int kQueryLimit = 2048;

// Height is left out: (0, 0, 0) and (3, 4, 50) are 5 apart.
float GroundDistance(const StageObject* a, const StageObject* b)
{
    float dx = b->transform.worldPosition.x - a->transform.worldPosition.x;
    float dy = b->transform.worldPosition.y - a->transform.worldPosition.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Both arguments are counted back from the top of the stack, so they must be read before anything
// is pushed. Only an unreadable handle is reported from here; an unreadable radius, a handle that
// yields no actor or the lack of a stage just ends in null.
SQInteger QueryInRadius(HSQUIRRELVM vm, bool friendly)
{
    SQFloat radius = 0.0f;
    SQInteger handle = 0;
    if (!scriptargs::Float(vm, -2, &radius))
    {
        return 0;
    }
    if (!scriptargs::Integer(vm, -1, &handle))
    {
        SCRIPT_REPORT(1, "%s", kBadActor);
        return 0;
    }
    SOActor* actor = SOActor_From(FindObjectOfKind(handle, SO_KIND_ACTOR));
    Stage* stage = GetCurrentStage();
    if (actor == nullptr || stage == nullptr)
    {
        return 0;
    }
    const Vector3& at = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count =
        friendly
            ? stage->QueryActorsInRadiusInFriendGroup(found, &actor->GetFriendGroup(), at.x, at.y, radius)
            : stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), at.x, at.y, radius);
    // Of these bits a candidate may have only friend-or-foe set, and it must have that one.
    // Indestructible actors therefore drop out of both queries, projectiles only out of the
    // friendly one.
    uint32_t mask =
        ACTOR_FLAG_FRIEND_OR_FOE | ACTOR_FLAG_INDESTRUCTIBLE | (friendly ? ACTOR_FLAG_PROJECTILE : 0u);
    sq_newarray(vm, 0);
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(found[i]);
        // The limit grows by half the candidate's bounds radius: with a radius of 100 and bounds
        // of 20, a candidate stays in up to a distance of 110. The test can only remove what the
        // stage found, never add to it.
        if (candidate == nullptr || (candidate->GetFlags() & mask) != ACTOR_FLAG_FRIEND_OR_FOE ||
            !candidate->IsLive() || !candidate->IsAlive() ||
            GroundDistance(actor, candidate) > radius + 0.5f * candidate->bounds.radius)
        {
            continue;
        }
        sq_pushinteger(vm, (SQInteger)candidate->GetHandle());
        sq_arrayappend(vm, -2);
    }
    return 1;
}
} // namespace

namespace gamenatives
{
SQInteger Game_QueryActorsInRadiusNotInFriendGroup(HSQUIRRELVM vm)
{
    return QueryInRadius(vm, false);
}

SQInteger Game_QueryActorsInRadiusInFriendGroup(HSQUIRRELVM vm)
{
    return QueryInRadius(vm, true);
}

SQInteger Game_QueryActorsInSectorNotInFriendGroup(HSQUIRRELVM vm)
{
    SQFloat radius = 0.0f;
    SQFloat centralAngle = 0.0f;
    SQFloat direction = 0.0f;
    SQInteger handle = 0;
    if (!scriptargs::Run(vm, -4, &radius, &centralAngle, &direction))
    {
        return 0;
    }
    if (!scriptargs::Integer(vm, -1, &handle))
    {
        SCRIPT_REPORT(1, "%s", kBadActor);
        return 0;
    }
    SOActor* actor = SOActor_From(FindObjectOfKind(handle, SO_KIND_ACTOR));
    Stage* stage = GetCurrentStage();
    if (actor == nullptr || stage == nullptr)
    {
        return 0;
    }
    // The actor at the root of the ownership is kept out of the answer below, even when the stage
    // lists it as hostile.
    SOActor* rootOwner = SOActor_GetRootOwner(actor);
    const Vector3& at = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count =
        stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), at.x, at.y, radius);
    // The sector opens evenly to both sides of the direction, so a central angle of 90 degrees
    // becomes about 0.785 radians each way.
    float halfAngle = (float)(centralAngle * kDegreesToRadians * 0.5);
    sq_newarray(vm, 0);
    for (int i = 0; i < count; ++i)
    {
        StageObject* candidate = found[i];
        if (candidate == nullptr || candidate == rootOwner)
        {
            continue;
        }
        float dx = candidate->transform.worldPosition.x - at.x;
        float dy = candidate->transform.worldPosition.y - at.y;
        float distance = std::sqrt(dx * dx + dy * dy);
        // The difference must be wrapped before it is compared. For a direction of 350 degrees and
        // a candidate at 10 degrees it is -340, which looks far outside; wrapped it is 20, well
        // inside a 90 degree sector.
        float angle = gamescript::WrapAngle16(std::atan2(dy, dx) - (float)(direction * kDegreesToRadians));
        // Whatever its direction, a hostile actor this close is in.
        if (std::fabs(angle) > halfAngle && distance > 20.0f)
        {
            continue;
        }
        sq_pushinteger(vm, (SQInteger)candidate->GetHandle());
        sq_arrayappend(vm, -2);
    }
    return 1;
}

SQInteger Game_QueryMarkersById(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::String(vm, 2, &id) || stage == nullptr)
    {
        return 0;
    }
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->GetMarkersById(found, kQueryLimit, id);
    PushHandles(vm, found, count);
    return 1;
}

SQInteger StageObject_GetArrayById(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (!scriptargs::String(vm, -1, &id))
    {
        SCRIPT_REPORT(1, "sqf_StageObject_GetArrayById - bad id");
        return 0;
    }
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    // The list, unlike the query buffers, is deleted by this function, so an early return added
    // below would leak it. A null list gives the script an empty array.
    Array<StageObject*>* all = stage->GetAllStageObjects();
    sq_newarray(vm, 0);
    for (int i = 0; all != nullptr && i < all->Count(); ++i)
    {
        StageObject* object = (*all)[i];
        // Objects without an id never match.
        if (object != nullptr && !object->name.IsEmpty() && object->name == id)
        {
            sq_pushinteger(vm, (SQInteger)object->GetHandle());
            sq_arrayappend(vm, -2);
        }
    }
    delete all;
    return 1;
}

SQInteger Game_GetMarkerPosition(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::String(vm, 2, &id) || stage == nullptr)
    {
        return 0;
    }
    StageObject* marker = stage->GetMarkerById(id);
    if (marker == nullptr)
    {
        return 0;
    }
    PushVector(vm, marker->transform.position);
    return 1;
}

SQInteger Game_GetRandomLocation(HSQUIRRELVM vm)
{
    SQFloat radius = 0.0f;
    bool staticOnly = false;
    if (!scriptargs::Float(vm, 2, &radius) || !scriptargs::Bool(vm, 3, &staticOnly) ||
        GetCurrentStage() == nullptr)
    {
        return 0;
    }
    Vector3 position;
    // When no free spot is found the script gets null instead of a position and has to check for
    // it.
    if (!FindRandomFreeStagePosition(&position, staticOnly, true, true, radius))
    {
        return 0;
    }
    PushVector(vm, position);
    return 1;
}
} // namespace gamenatives
