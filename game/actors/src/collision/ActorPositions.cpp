/*
 * Finds free, reachable places on the stage, steers actors along waypoint lists, and destroys or
 * draws things around them. The two position searches take candidates from a low-discrepancy
 * sequence in bases 2 and 3, then test each for reachability by a living player and for obstacles.
 * Sphere queries write to one static buffer, so the results of one must be used up before the next
 * is made. Waypoint lists are stored backwards: the next waypoint is the last element, and
 * reaching it removes it from the end.
 */
#include "actors/collision/ActorPositions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "cv/HighLevelRenderer.h"
#include "cv/cv_api.h"
#include "framework/FrameworkApi.h"
#include "world/Pathfinding.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
const int kQueryCapacity = 16384;
StageObject* s_queryBuffer[kQueryCapacity];

// Position in the sequence, kept between calls so that successive random positions go on spreading
// over the stage instead of starting again.
bool s_sequenceSeeded = false;
uint32_t s_i2 = 0;
uint32_t s_i3 = 0;

// The matrix is read row by row, with the translation in elements 3, 7 and 11.
Vector3 ToLocal(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                   m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                   m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
}

// The actors whose bounds meet the sphere, into the shared buffer.
int QuerySphere(Stage* stage, const Vector3& centre, float radius)
{
    SpatialDatabase* database = stage != nullptr ? SpatialDatabase::Of(stage) : nullptr;
    if (database == nullptr)
    {
        return 0;
    }
    SpatialQuery query;
    query.kindMask = 1u << SO_KIND_ACTOR;
    query.includeProjectiles = true;
    query.results = s_queryBuffer;
    query.maximumResults = kQueryCapacity;
    database->QuerySphere(&query, centre, radius);
    // The count is capped at the buffer size so that callers cannot read past its end. Without a
    // stage or database the result is 0, which IsPointFreeOfObstacles then takes as no obstacles.
    return query.resultCount < kQueryCapacity ? query.resultCount : kQueryCapacity;
}

bool IsLivingPlayer(SOActor* actor)
{
    return Actors_IsLive(actor);
}

Vector3 UnitXY(float x, float y)
{
    float length = sqrtf(x * x + y * y);
    // Written as a negated comparison so that a NaN length is caught together with zero, before
    // the division.
    if (!(length > 0.0f))
    {
        return Vector3();
    }
    return Vector3{x / length, y / length, 0.0f};
}

// The list must not be empty. Taking from the end leaves the indices of the remaining waypoints as
// they were.
void PopWaypoint(ActorWaypointList* list)
{
    list->RemoveAt(list->Count() - 1);
}
} // namespace

// Mirrors the digits of n around the point, giving a value from 0 up to 1 that fills the range
// evenly as n counts up. For n = 6 in base 2, digits 110, the loop adds 0, 0.25 and 0.125 for
// 0.375; n = 5 in base 3 gives 2/3 + 1/9, about 0.778. The base must be at least 2, as n would not
// shrink in base 1.
float ActorPositions_RadicalInverse(uint32_t n, uint32_t base)
{
    float inverse = base == 3 ? 0.33333334f : 1.0f / (float)base;
    float digit = inverse;
    float result = 0.0f;
    while (n > 0)
    {
        result += (float)(n % base) * digit;
        n /= base;
        digit *= inverse;
    }
    return result;
}

// The next FindRandomFreeStagePosition then draws both start indices from rand() again.
void ActorPositions_ResetSequence()
{
    s_sequenceSeeded = false;
}

bool IsTeleportDestinationValid(SOActor* actor, float x, float y, float radius)
{
    if (actor == nullptr || (!Actors_HasTag(actor, "PLAYER") && !Actors_HasTag(actor, "MECH")))
    {
        return false;
    }
    int player = ActorRules_GetPlayerIndexOfActor(actor);
    Stage* stage = Actors_GetStage(actor);
    if (player < 0 || stage == nullptr)
    {
        return false;
    }
    // A radius of zero or less stands for the actor's own. The value is used for the reachability
    // test; the sweep below takes the collider radius in either case.
    if (radius <= 0.0f)
    {
        radius = actor->colliderBounds.radius_xy;
    }
    Pathfinding* pathfinding = Stage_GetPathfinding(stage);
    bool reachable =
        pathfinding != nullptr && pathfinding->IsPointReachable(actor->transform.worldPosition,
                                                                Vector3{x, y, 0.0f}, player, true, radius);
    if (!reachable)
    {
        return false;
    }
    // Start and end are the same point, so this tests a circle standing at the destination, not
    // the way there.
    return stage->IsCircleSweepClear(x, y, x, y, false, nullptr, 0, actor->colliderBounds.radius_xy, -20.0f);
}

// The radius of 0 lets each player's actor be tested with its own size. With no living player the
// answer is false, and both position searches then use up their attempts and fail.
bool IsReachableByAnyPlayer(float x, float y)
{
    int count = ActorRules_GetNumberOfPlayers();
    for (int i = 0; i < count; ++i)
    {
        SOActor* player = ActorRules_GetPlayerActiveActor(i);
        if (IsLivingPlayer(player) && IsTeleportDestinationValid(player, x, y, 0.0f))
        {
            return true;
        }
    }
    return false;
}

bool IsPointFreeOfObstacles(const Vector3& point, bool staticOnly, uint32_t excludedTag, float radius)
{
    Stage* stage = GetCurrentStage();
    int count = QuerySphere(stage, point, radius);
    // With staticOnly set, solid actors that can move are no obstacle.
    uint32_t required = ACTOR_FLAG_SOLID | (staticOnly ? ACTOR_FLAG_STATIC : 0u);
    for (int i = 0; i < count; ++i)
    {
        SOActor* actor = SOActor_From(s_queryBuffer[i]);
        if (actor == nullptr || !actor->HasFlags(required) || actor->collider == nullptr)
        {
            continue;
        }
        if (excludedTag != 0 && actor->tags.Test(excludedTag))
        {
            continue;
        }
        const ColliderBounds& b = actor->colliderBounds;
        // Just the point's height counts, not the radius. An obstacle centred at 50 with a half
        // height of 40 covers 10 to 90 and is ignored for a point at height 0.
        if (point.z < b.centre.z - b.half_height || point.z > b.centre.z + b.half_height)
        {
            continue;
        }
        float dx = point.x - b.centre.x;
        float dy = point.y - b.centre.y;
        // Cheap circle test ahead of the exact one: radii 30 and 50 rule out an actor more than 80
        // away. Squares are compared to spare the root.
        float reach = radius + b.radius_xy;
        if (dx * dx + dy * dy > reach * reach)
        {
            continue;
        }
        // The collider's shape is tested in the actor's own space, so the point is moved there
        // first.
        Vector3 local = ToLocal(actor->transform.inverseWorldMatrix, point);
        if (actor->collider->IntersectsCircle(Vector2{local.x, local.y}, radius))
        {
            return false;
        }
    }
    return true;
}

// Makes up to 100 attempts over the whole stage, and leaves out untouched when all fail.
// Candidates lie at height 0, which also decides which obstacles count.
bool FindRandomFreeStagePosition(Vector3* out, bool staticOnly, bool keepFromCollectibles,
                                 bool keepFromPlayers, float radius)
{
    Stage* stage = GetCurrentStage();
    if (out == nullptr || stage == nullptr)
    {
        return false;
    }
    float width = (float)stage->GetWorldWidth();
    float height = (float)stage->GetWorldHeight();
    if (!s_sequenceSeeded)
    {
        s_i2 = (uint32_t)(rand() % 10001);
        s_i3 = (uint32_t)(rand() % 10001);
        s_sequenceSeeded = true;
    }
    // A radius of 40 asks for a distance of 80, but keeping away from players raises that to 200.
    float clearance = 2.0f * radius;
    if (keepFromPlayers && clearance < 200.0f)
    {
        clearance = 200.0f;
    }
    uint32_t collectibleTag = Actors_TagIndex("COLLECTIBLE");
    uint32_t playerTag = Actors_TagIndex("PLAYER");
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // The + 1 skips index 0, whose value is 0 in any base and would put the candidate on the
        // stage's edge.
        Vector3 candidate{ActorPositions_RadicalInverse(s_i2 + 1, 2) * width,
                          ActorPositions_RadicalInverse(s_i3 + 1, 3) * height, 0.0f};
        // Moved on before the tests, so a rejected candidate is not tried again on the next pass.
        s_i2 = (s_i2 + 1) % 10000;
        s_i3 = (s_i3 + 1) % 10000;
        if (!IsReachableByAnyPlayer(candidate.x, candidate.y))
        {
            continue;
        }
        if (!IsPointFreeOfObstacles(candidate, staticOnly, 0, radius))
        {
            continue;
        }
        // Attempts 0 to 49 respect the wished distances. From attempt 50 they are given up so that
        // a crowded stage can still yield a place, though it must be reachable and free of
        // obstacles as before.
        bool accept = attempt > 49 || (!keepFromCollectibles && !keepFromPlayers);
        if (!accept)
        {
            accept = true;
            int count = QuerySphere(stage, candidate, clearance);
            for (int i = 0; i < count && accept; ++i)
            {
                SOActor* other = SOActor_From(s_queryBuffer[i]);
                if (other == nullptr)
                {
                    continue;
                }
                bool keptAway = (keepFromCollectibles && other->tags.Test(collectibleTag)) ||
                                (keepFromPlayers && other->tags.Test(playerTag));
                if (!keptAway)
                {
                    continue;
                }
                float dx = other->transform.worldPosition.x - candidate.x;
                float dy = other->transform.worldPosition.y - candidate.y;
                // The query returns actors whose bounds touch the sphere, so the distance between
                // centres is checked here. With a clearance of 200, a player 230 away may be found
                // but does not block.
                if (sqrtf(dx * dx + dy * dy) < clearance)
                {
                    accept = false;
                }
            }
        }
        if (accept)
        {
            *out = candidate;
            return true;
        }
    }
    return false;
}

bool FindSpawnPositionInRadius(Vector3* out, const Vector3& centre, bool staticOnly, float discRadius,
                               float clearance)
{
    if (out == nullptr)
    {
        return false;
    }
    // Local indices: this search neither uses nor advances the sequence of
    // FindRandomFreeStagePosition.
    uint32_t i2 = (uint32_t)(rand() % 10001);
    uint32_t i3 = (uint32_t)(rand() % 10001);
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        ++i2;
        ++i3;
        float px = 2.0f * ActorPositions_RadicalInverse(i2, 2) - 1.0f;
        float py = 2.0f * ActorPositions_RadicalInverse(i3, 3) - 1.0f;
        // The pair covers a square from -1 to 1, and points outside the unit circle are dropped to
        // keep the spread over the disc even. For example 0.8 and 0.8 give 1.28 and are skipped.
        // Such misses count towards the 1000 attempts.
        if (px * px + py * py > 1.0f)
        {
            continue;
        }
        Vector3 candidate{centre.x + px * discRadius, centre.y + py * discRadius, centre.z};
        if (!IsReachableByAnyPlayer(candidate.x, candidate.y))
        {
            continue;
        }
        if (!IsPointFreeOfObstacles(candidate, staticOnly, 0, clearance))
        {
            continue;
        }
        *out = candidate;
        return true;
    }
    return false;
}

Vector3 GetPathDirection(SOActor* actor, ActorWaypointList* list)
{
    if (actor == nullptr || list == nullptr || list->Count() == 0)
    {
        return Vector3();
    }
    const Vector3& p = actor->transform.worldPosition;
    const Vector2& last = (*list)[list->Count() - 1];
    float dx = last.x - p.x;
    float dy = last.y - p.y;
    // 2025 is 45 squared, so a waypoint counts as reached within 45 units. At most one is removed
    // per call.
    if (dx * dx + dy * dy < 2025.0f)
    {
        PopWaypoint(list);
        if (list->Count() == 0)
        {
            return Vector3();
        }
    }
    // Read anew, because the earlier reference may belong to the waypoint just removed.
    const Vector2& next = (*list)[list->Count() - 1];
    return UnitXY(next.x - p.x, next.y - p.y);
}

// Returns the direction to the next waypoint, bent towards where the actor faces so that turns
// come out smoother. clear becomes false when a waypoint within reach must be kept because the way
// to the one after it is blocked.
Vector3 FollowPath(SOActor* actor, ActorWaypointList* list, bool* clear, float facingWeight)
{
    if (clear != nullptr)
    {
        *clear = true;
    }
    if (actor == nullptr || list == nullptr || list->Count() == 0)
    {
        return Vector3();
    }
    const Vector3& p = actor->transform.worldPosition;
    const Vector2& last = (*list)[list->Count() - 1];
    float dx = last.x - p.x;
    float dy = last.y - p.y;
    if (dx * dx + dy * dy < 3600.0f)
    {
        bool sweepClear = true;
        Stage* stage = Actors_GetStage(actor);
        // The sweep needs a waypoint after this one and a caller that passed clear. Otherwise
        // sweepClear stays true and the waypoint is removed on distance alone, here 60 units.
        if (list->Count() >= 2 && clear != nullptr && stage != nullptr)
        {
            const Vector2& after = (*list)[list->Count() - 2];
            // Flying actors pass over low obstacles, so that tag is left out of the sweep for
            // them.
            int excluded = Actors_HasTag(actor, "FLYING") ? (int)Actors_TagIndex("LOW_HEIGHT") : 0;
            float z = 0.5f * (actor->bounds.boxMin.z + actor->bounds.boxMax.z);
            sweepClear = stage->IsCircleSweepClear(p.x, p.y, after.x, after.y, false, nullptr, excluded,
                                                   actor->colliderBounds.radius_xy, z);
            *clear = sweepClear;
        }
        if (sweepClear)
        {
            PopWaypoint(list);
            if (list->Count() == 0)
            {
                return Vector3();
            }
        }
    }
    const Vector2& next = (*list)[list->Count() - 1];
    Vector3 d = UnitXY(next.x - p.x, next.y - p.y);
    float angle = actor->transform.GetWorldAngle();
    float fx = cosf(angle);
    float fy = sinf(angle);
    float relative = WrapAngle(atan2f(d.y, d.x) - atan2f(fy, fx));
    // Facing the waypoint gives 1, a right angle 0.5 and straight away the floor of 0.01. The
    // fourth power then makes the pull of the facing fade fast: at a right angle 0.0625 of
    // facingWeight is left.
    float w = 1.0f - fabsf(relative) / 3.14159265358979f;
    w = w < 0.01f ? 0.01f : w > 1.0f ? 1.0f : w;
    w = w * w * w * w * facingWeight;
    Vector3 sum{d.x + w * fx, d.y + w * fy, 0.0f};
    Vector3 unit = UnitXY(sum.x, sum.y);
    return unit.x == 0.0f && unit.y == 0.0f ? sum : unit;
}

void DestroyObstaclesAround(SOActor* actor, float dx, float dy, float radius)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    // dx and dy are offsets along the world axes; the actor's angle does not turn them.
    Vector3 q{actor->transform.worldPosition.x + dx, actor->transform.worldPosition.y + dy,
              actor->transform.worldPosition.z};
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadius(found, q.x, q.y, radius);
    uint32_t tag = Actors_TagIndex("MECH_DESTRUCTIBLE");
    for (int i = 0; i < count; ++i)
    {
        SOActor* other = SOActor_From(found[i]);
        if (other == nullptr || !other->tags.Test(tag))
        {
            continue;
        }
        const StageObjectBounds& b = other->bounds;
        // Sphere against box: the squared gap on each axis is taken from the squared radius. With
        // radius 100, gaps of 60 and 70 leave 1500 and the obstacle is hit; gaps of 60 and 80
        // leave 0, and merely touching does not count.
        float remaining = radius * radius;
        const float qs[3] = {q.x, q.y, q.z};
        const float mins[3] = {b.boxMin.x, b.boxMin.y, b.boxMin.z};
        const float maxs[3] = {b.boxMax.x, b.boxMax.y, b.boxMax.z};
        for (int axis = 0; axis < 3 && remaining > 0.0f; ++axis)
        {
            float gap = qs[axis] < mins[axis]   ? mins[axis] - qs[axis]
                        : qs[axis] > maxs[axis] ? qs[axis] - maxs[axis]
                                                : 0.0f;
            remaining -= gap * gap;
        }
        if (remaining > 0.0f)
        {
            stage->SendCommand(other, g_commandWords.self_destruct);
        }
    }
}

DebugHelperLine::DebugHelperLine(const Vector3& from, const Vector3& to)
{
    vertices[0] = Vertex{from.x, from.y, from.z, 0xffffffffu, {0, 0}};
    vertices[1] = Vertex{to.x, to.y, to.z, 0xffffffffu, {0, 0}};
}

void DebugHelperLine::Draw()
{
    cv_api_t* api = Framework_GetEngineApi();
    cv_graphics_api_t* g = api != nullptr ? api->graphics : nullptr;
    if (g == nullptr || g->DrawLineVertices == nullptr)
    {
        return;
    }
    // The graphics calls take addresses, hence the locals. Each state is set here so that the line
    // does not inherit what was drawn before it, and a function the table lacks is skipped.
    float one = 1.0f, zero = 0.0f;
    int32_t align = 0;
    if (g->SetTextTransform != nullptr)
    {
        g->SetTextTransform(&one, &one, &zero);
    }
    if (g->SetTextAlign != nullptr)
    {
        g->SetTextAlign(&align);
    }
    if (g->SetAlpha != nullptr)
    {
        g->SetAlpha(&one);
    }
    if (g->SetColor != nullptr)
    {
        g->SetColor(&one, &one, &one);
    }
    if (g->SetBlendMode != nullptr)
    {
        g->SetBlendMode(CV_BLEND_MODE_NORMAL);
    }
    // The memcpy below copies both vertices as raw bytes, so a size difference must stop the
    // build.
    static_assert(sizeof(Vertex) == sizeof(cv_vertex_2d_t));
    cv_vertex_2d_t line[2];
    memcpy(line, vertices, sizeof(line));
    g->DrawLineVertices(line);
}

void ShowPathDebugLines(const ActorWaypointList& path, SOActor* actor)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr && actor != nullptr)
    {
        stage = actor->stage;
    }
    if (stage == nullptr)
    {
        return;
    }
    // Old lines go before the count is checked, so an empty path clears the display.
    stage->DeleteDebugShapes();
    int count = path.Count();
    if (count == 0)
    {
        return;
    }
    if (actor != nullptr)
    {
        const Vector2& next = path[count - 1];
        stage->AddDebugShape(
            new DebugHelperLine(actor->transform.worldPosition, Vector3{next.x, next.y, 0.0f}));
    }
    // Goes from the end to follow the order of travel: with three waypoints the lines run from the
    // actor to 2, from 2 to 1 and from 1 to 0.
    for (int i = count - 1; i > 0; --i)
    {
        const Vector2& a = path[i];
        const Vector2& b = path[i - 1];
        stage->AddDebugShape(new DebugHelperLine(Vector3{a.x, a.y, 0.0f}, Vector3{b.x, b.y, 0.0f}));
    }
}
