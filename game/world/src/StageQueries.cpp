// The stage's spatial questions: actors near a point or a segment, closest targets, line tests, raycasts,
// object and marker lookups, screen and ground conversions. Candidates come from the spatial database;
// exact tests run only after the cheap circle and sphere rejections.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "cv/Input.h"
#include "world/Camera.h"
#include "world/Geometry.h"
#include "world/SODecal.h"
#include "world/SOMarker.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Length of one ring buffer and the result limit of the actor queries. Those take no capacity, so
// a caller's own array needs room for 2048 pointers.
const int kBufferSize = 2048;
const int kLineMaximum = 16384;
const uint32_t kActorMask = 1u << SO_KIND_ACTOR;
// Ground height reported where there is no tile. Smaller z is higher on the stage, so this large
// value lies far below the ordinary ground.
const float kPitDepth = 50000.0f;

// Line tests may see up to 16384 candidates: one buffer serves them all, they run on the main thread and
// never nest.
StageObject* s_lineCandidates[kLineMaximum];

uint32_t Flags(const StageObject* actor)
{
    return GetStageActorServices()->GetFlags(actor);
}

GeometryPoint2D P2(float x, float y)
{
    GeometryPoint2D p;
    p.x = x;
    p.y = y;
    return p;
}

float HorizontalRadius(const StageObject* actor)
{
    float r = GetStageActorServices()->GetHorizontalRadius(actor);
    // A negative answer means the actor has no radius of its own, and the bounding sphere stands
    // in. Zero is a real answer and is kept.
    return r >= 0.0f ? r : actor->bounds.radius;
}

float HalfHeight(const StageObject* actor)
{
    float h = GetStageActorServices()->GetHalfHeight(actor);
    return h >= 0.0f ? h : actor->bounds.radius;
}

// Applies the upper three rows to a point, with the fourth column as translation. There is no
// divide by w, so it suits affine matrices only.
Vector3 Transform(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}

// The segment reaches the actor's horizontal circle and its bounding sphere.
bool SegmentReachesActor(const StageObject* actor, const Vector3& start, const Vector3& end)
{
    const Vector3& c = actor->bounds.center;
    if (!SegmentIntersectsCircle(P2(start.x, start.y), P2(end.x, end.y), P2(c.x, c.y),
                                 HorizontalRadius(actor)))
    {
        return false;
    }
    // The circle test ignores height. This one also drops segments that pass above or below the
    // actor.
    return SegmentTouchesSphere(c, start, end, actor->bounds.radius);
}

// The database's count is held between 0 and the capacity, so loops over the results stay inside
// the buffer even if more matches were counted than stored.
int Clamped(const SpatialQuery& query)
{
    int count = query.resultCount;
    if (count > query.maximumResults)
    {
        count = query.maximumResults;
    }
    return count < 0 ? 0 : count;
}

// Takes the SOLID bit off an actor for the life of the object and puts it back as it was.
class SolidBitAside
{
  public:
    // A null actor is allowed and makes the whole object do nothing.
    explicit SolidBitAside(StageObject* actor) : object(actor)
    {
        if (object != nullptr)
        {
            saved = Flags(object);
            GetStageActorServices()->SetFlags(object, saved & ~STAGE_ACTOR_SOLID);
        }
    }
    ~SolidBitAside()
    {
        if (object != nullptr)
        {
            // The flags are read afresh, so changes made to other bits in the meantime survive;
            // only SOLID comes from the saved value.
            uint32_t now = Flags(object);
            GetStageActorServices()->SetFlags(object,
                                              (now & ~STAGE_ACTOR_SOLID) | (saved & STAGE_ACTOR_SOLID));
        }
    }
    // A copy would put the bit back a second time, at the end of its own life.
    SolidBitAside(const SolidBitAside&) = delete;
    SolidBitAside& operator=(const SolidBitAside&) = delete;

  private:
    StageObject* object;
    uint32_t saved = 0;
};
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Filters.

bool StageActorFilter::Accept(StageObject* actor)
{
    (void)actor;
    return true;
}

// One shared bit is enough here, while GetActorsWithFlagsAndTags wants all of them. A mask of 0
// accepts no actor.
bool StageActorFilterFlags::Accept(StageObject* actor)
{
    return (Flags(actor) & flagMask) != 0;
}

bool StageActorFilterInFriendGroup::Accept(StageObject* actor)
{
    return (Flags(actor) & flagMask) != 0 && GetStageActorServices()->IsFriendOf(friendGroup, actor);
}

bool StageActorFilterNotInFriendGroup::Accept(StageObject* actor)
{
    return (Flags(actor) & flagMask) != 0 && !GetStageActorServices()->IsFriendOf(friendGroup, actor);
}

// ---------------------------------------------------------------------------------------------------------
// Buffers and pooled lists.

StageObject** Stage::AcquireQueryBuffer()
{
    // Eight buffers are used in turn, so a result stays intact through the next seven calls and is
    // overwritten by the eighth. Copy the pointers out if they must last longer.
    queryRingIndex = (queryRingIndex + 1) % 8;
    return queryRing + (size_t)queryRingIndex * kBufferSize;
}

// Lends out a list that must come back through ReleaseActorList; otherwise it stays among the used
// ones and a new list is allocated in its place. Matches beyond kCapacity are dropped without
// notice.
StageActorList* Stage::GetActorsWithFlagsAndTags(uint32_t requiredFlags, const StageObjectTags& tags)
{
    if (freeActorLists.Count() == 0)
    {
        freeActorLists.Add(new StageActorList());
    }
    StageActorList* list = freeActorLists[freeActorLists.Count() - 1];
    freeActorLists.RemoveLast();
    usedActorLists.Add(list);
    // A reused list still has the count of its last borrower.
    list->count = 0;
    for (StageObject* actor : kindLists[SO_KIND_ACTOR])
    {
        if (list->count >= StageActorList::kCapacity)
        {
            break;
        }
        // Every required bit and every tag must be present, so requiredFlags of 0 puts no
        // condition on the flags.
        if ((Flags(actor) & requiredFlags) == requiredFlags && actor->tags.ContainsAll(tags))
        {
            list->actors[list->count++] = actor;
        }
    }
    return list;
}

void Stage::ReleaseActorList(StageActorList* list)
{
    int index = usedActorLists.IndexOf(list);
    // Only a list that is out on loan is accepted. A second release finds it missing from the used
    // lists and does nothing, so it cannot be lent to two borrowers.
    if (list == nullptr || index < 0)
    {
        return;
    }
    usedActorLists.RemoveAt(index);
    freeActorLists.Add(list);
}

// ---------------------------------------------------------------------------------------------------------
// Actor queries.

namespace
{
// Shared body of the radius queries. The results array must hold kBufferSize entries. The filter
// and its wrapper live on the stack, which is enough because the query is finished before they go.
int QueryActorsWithFilter(Stage* stage, StageObject** results, StageActorFilter* filter, float x, float y,
                          float radius)
{
    SpatialDatabase* database = SpatialDatabase::Of(stage);
    if (database == nullptr || results == nullptr)
    {
        return 0;
    }
    SpatialQueryFilterStageActorFilter forward(filter);
    SpatialQuery query;
    query.kindMask = kActorMask;
    query.filter = &forward;
    query.includeProjectiles = true;
    query.results = results;
    query.maximumResults = kBufferSize;
    database->QuerySphere(&query, Vector3{x, y, 0.0f}, radius);
    return Clamped(query);
}
} // namespace

int Stage::QueryActorsInRadius(StageObject** results, float x, float y, float radius)
{
    StageActorFilter filter;
    return QueryActorsWithFilter(this, results, &filter, x, y, radius);
}

int Stage::QueryActorsInRadiusWithFlags(StageObject** results, uint32_t flagMask, float x, float y,
                                        float radius)
{
    StageActorFilterFlags filter(flagMask);
    return QueryActorsWithFilter(this, results, &filter, x, y, radius);
}

int Stage::QueryActorsInRadiusInFriendGroup(StageObject** results, const ActorFriendGroup* group, float x,
                                            float y, float radius)
{
    StageActorFilterInFriendGroup filter(group);
    return QueryActorsWithFilter(this, results, &filter, x, y, radius);
}

int Stage::QueryActorsInRadiusNotInFriendGroup(StageObject** results, const ActorFriendGroup* group, float x,
                                               float y, float radius)
{
    StageActorFilterNotInFriendGroup filter(group);
    return QueryActorsWithFilter(this, results, &filter, x, y, radius);
}

int Stage::QueryActorsAlongSegment(StageObject** results, const Vector3& start, const Vector3& end,
                                   uint32_t flagMask, bool includeProjectiles, float radius)
{
    SpatialDatabase* database = SpatialDatabase::Of(this);
    if (database == nullptr || results == nullptr)
    {
        return 0;
    }
    StageActorFilterFlags filter(flagMask);
    SpatialQueryFilterStageActorFilter forward(&filter);
    SpatialQuery query;
    query.kindMask = kActorMask;
    query.filter = &forward;
    query.includeProjectiles = includeProjectiles;
    query.results = results;
    query.maximumResults = kBufferSize;
    database->QuerySegment(&query, start, end, radius);
    return Clamped(query);
}

// Nearest living actor outside the given actor's friend group, measured in the plane without
// height. Returns null when nobody qualifies.
StageObject* Stage::FindClosestActor(StageObject* actor, bool requireLineOfSight, float radius)
{
    if (actor == nullptr)
    {
        return nullptr;
    }
    StageActorServices* actors = GetStageActorServices();
    // Line tests write to s_lineCandidates and not to the ring, so they leave this list alone.
    StageObject** buffer = AcquireQueryBuffer();
    const Vector3& p = actor->transform.worldPosition;
    int count = QueryActorsInRadiusNotInFriendGroup(buffer, actors->GetFriendGroup(actor), p.x, p.y, radius);
    StageObject* best = nullptr;
    float bestDistance = FLT_MAX;
    for (int i = 0; i < count; ++i)
    {
        StageObject* candidate = buffer[i];
        if (candidate == actor || (Flags(candidate) & STAGE_ACTOR_FRIEND_OR_FOE) == 0 ||
            actors->IsDying(candidate))
        {
            continue;
        }
        const Vector3& q = candidate->transform.worldPosition;
        float dx = q.x - p.x;
        float dy = q.y - p.y;
        // Left squared, since only the order matters: offsets of 3 and 4 give 25, compared with
        // other squares.
        float distance = dx * dx + dy * dy;
        // Distance is checked first, so sight is tested only for a candidate that would become the
        // new best. On equal distance the earlier one stays.
        if (distance < bestDistance && (!requireLineOfSight || actors->AIHasLineOfSight(actor, candidate)))
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------------------
// Object queries.

int Stage::QueryStageObjectsInsideRectangle(StageObject** results, int capacity, uint32_t kindMask, float x,
                                            float y, float width, float height)
{
    SpatialDatabase* database = SpatialDatabase::Of(this);
    if (database == nullptr || results == nullptr || capacity <= 0)
    {
        return 0;
    }
    SpatialQuery query;
    query.kindMask = kindMask;
    query.includeProjectiles = true;
    query.results = results;
    query.maximumResults = capacity;
    // The third extent is fixed at 10000, so callers give only the two sizes in the plane.
    database->QueryBox(&query, Vector3{x, y, 0.0f}, Vector3{width, height, 10000.0f});
    return Clamped(query);
}

int Stage::QueryStageObjectsInRadius(StageObject** results, int capacity, uint32_t kindMask, float x, float y,
                                     float radius)
{
    SpatialDatabase* database = SpatialDatabase::Of(this);
    if (database == nullptr || results == nullptr || capacity <= 0)
    {
        return 0;
    }
    SpatialQuery query;
    query.kindMask = kindMask;
    query.includeProjectiles = true;
    query.results = results;
    // Here the caller states the size of its array, unlike in the actor queries with their fixed
    // limit.
    query.maximumResults = capacity;
    database->QuerySphere(&query, Vector3{x, y, 0.0f}, radius);
    return Clamped(query);
}

// Returns the first match in list order when several markers share an id; GetMarkersById collects
// them all up to a maximum.
StageObject* Stage::GetMarkerById(const char* id) const
{
    if (id == nullptr)
    {
        return nullptr;
    }
    for (StageObject* marker : kindLists[SO_KIND_MARKER])
    {
        if (marker->name.Equals(id))
        {
            return marker;
        }
    }
    return nullptr;
}

int Stage::GetMarkersById(StageObject** results, int maximum, const char* id) const
{
    int count = 0;
    if (id == nullptr || results == nullptr)
    {
        return 0;
    }
    for (StageObject* marker : kindLists[SO_KIND_MARKER])
    {
        // Checked before each write, so a maximum of zero or less returns 0 and leaves the array
        // untouched.
        if (count >= maximum)
        {
            break;
        }
        if (marker->name.Equals(id))
        {
            results[count++] = marker;
        }
    }
    return count;
}

// Returns the first marker that overlaps the circle in the order the database gives them, which
// need not be the nearest.
StageObject* Stage::FindMarkerAtPosition(float x, float y, float radius)
{
    SpatialDatabase* database = SpatialDatabase::Of(this);
    if (database == nullptr)
    {
        return nullptr;
    }
    StageObject** buffer = AcquireQueryBuffer();
    SpatialQuery query;
    query.kindMask = 1u << SO_KIND_MARKER;
    query.includeProjectiles = true;
    query.results = buffer;
    query.maximumResults = kBufferSize;
    database->QuerySphere(&query, Vector3{x, y, 0.0f}, radius);
    int count = Clamped(query);
    for (int i = 0; i < count; ++i)
    {
        const Vector3& p = buffer[i]->transform.worldPosition;
        float dx = p.x - x;
        float dy = p.y - y;
        // Two circles overlap when their centres are closer than both radii together. A marker of
        // radius 10 and a search radius of 5 match below 15, but not at exactly 15.
        if (sqrtf(dx * dx + dy * dy) < buffer[i]->bounds.radius + radius)
        {
            return buffer[i];
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Line tests.

namespace
{
// Fills the shared candidate buffer, so a second call overwrites the list of the first. Nothing is
// filtered by flags here; each caller does that in its own loop.
int QueryLineCandidates(Stage* stage, const Vector3& start, const Vector3& end, float radius)
{
    SpatialDatabase* database = SpatialDatabase::Of(stage);
    if (database == nullptr)
    {
        return 0;
    }
    SpatialQuery query;
    query.kindMask = kActorMask;
    query.includeProjectiles = true;
    query.results = s_lineCandidates;
    query.maximumResults = kLineMaximum;
    database->QuerySegment(&query, start, end, radius);
    return Clamped(query);
}

// Finds the nearest hit along the segment. Candidates pass the cheap tests first (flags,
// exclusions, distance, circle and sphere), and only those left over pay for the exact ray cast
// against the collider.
StageRaycastResult RaycastWithExclusions(Stage* stage, const Vector3& start, const Vector3& end,
                                         uint32_t requiredFlags, uint32_t excludedFlags,
                                         const Array<StageObjectHandle>* excluded)
{
    StageRaycastResult result;
    StageActorServices* actors = GetStageActorServices();
    int count = QueryLineCandidates(stage, start, end, 0.0f);
    float bestSquared = FLT_MAX;
    float bestDistance = FLT_MAX;
    Vector3 bestPoint;
    Vector3 bestNormal{1.0f, 0.0f, 0.0f};
    StageObject* best = nullptr;
    for (int i = 0; i < count; ++i)
    {
        StageObject* candidate = s_lineCandidates[i];
        uint32_t flags = Flags(candidate);
        // A candidate needs all the required bits and none of the excluded ones. With both masks
        // 0, every actor passes.
        if ((flags & requiredFlags) != requiredFlags || (flags & excludedFlags) != 0)
        {
            continue;
        }
        // Null means that nobody is excluded; the plain Raycast uses that.
        if (excluded != nullptr)
        {
            bool named = false;
            for (const StageObjectHandle& handle : *excluded)
            {
                named = named || handle.Matches(candidate);
            }
            if (named)
            {
                continue;
            }
        }
        // Wholly beyond the best hit so far: it cannot be nearer.
        if (best != nullptr && sqrtf(V3DistanceSquared(start, candidate->bounds.center)) >
                                   candidate->bounds.radius + bestDistance)
        {
            // With the best hit at 80, a candidate centred 100 away with radius 10 begins at 90
            // and is dropped. With radius 25 it may begin at 75 and has to be tested.
            continue;
        }
        if (!SegmentReachesActor(candidate, start, end))
        {
            continue;
        }
        Vector3 point;
        Vector3 normal;
        if (!actors->RayCastActor(candidate, start, end, &point, &normal))
        {
            continue;
        }
        float squared = V3DistanceSquared(start, point);
        // Strictly nearer, so the first of two equal hits stays. The root is taken only when the
        // best changes, for the distance rejection above.
        if (squared < bestSquared)
        {
            bestSquared = squared;
            bestDistance = sqrtf(squared);
            best = candidate;
            bestPoint = point;
            bestNormal = normal;
        }
    }
    // Without a hit the result stays as it was constructed. The normal is brought to unit length
    // once, for the winner only.
    if (best != nullptr)
    {
        result.hit = true;
        result.object = best;
        result.point = bestPoint;
        result.normal = V3Normalize(bestNormal);
    }
    return result;
}
} // namespace

// Stops at the first actor in the way, so unlike a raycast it does not say which one or where.
// Only solid actors block, and projectiles never do, whatever flags are passed.
bool Stage::IsSegmentClear(const Vector3& start, const Vector3& end, uint32_t requiredFlags,
                           uint32_t excludedFlags)
{
    StageActorServices* actors = GetStageActorServices();
    int count = QueryLineCandidates(this, start, end, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        StageObject* candidate = s_lineCandidates[i];
        uint32_t flags = Flags(candidate);
        if ((flags & (excludedFlags | STAGE_ACTOR_PROJECTILE)) != 0)
        {
            continue;
        }
        // SOLID is always added, which is what lets SolidBitAside hide an actor from this test.
        uint32_t needed = requiredFlags | STAGE_ACTOR_SOLID;
        if ((flags & needed) != needed || !SegmentReachesActor(candidate, start, end))
        {
            continue;
        }
        // The circle and sphere tests have been passed already, and for a sphere collider that
        // counts as a hit.
        if (actors->GetColliderKind(candidate) == kStageColliderSphere)
        {
            return false;
        }
        // The collider is tested in the actor's own space, so both ends of the segment are moved
        // there by the inverse matrix.
        const Matrix4& toLocal = candidate->transform.inverseWorldMatrix;
        if (actors->ActorColliderIntersectsSegment(candidate, Transform(toLocal, start),
                                                   Transform(toLocal, end)))
        {
            return false;
        }
    }
    return true;
}

bool Stage::HasLineOfSight(StageObject* a, StageObject* b, uint32_t excludedFlags, float height)
{
    if (a == nullptr || b == nullptr)
    {
        return false;
    }
    Vector3 from = a->transform.worldPosition;
    Vector3 to = b->transform.worldPosition;
    // The sign of height chooses the line. From zero up, each end lies half its actor's height
    // above its position: position 0 and half height 40 give z -40. Below zero, height itself is
    // the z of both ends, so the line is level.
    if (height >= 0.0f)
    {
        from.z -= HalfHeight(a);
        to.z -= HalfHeight(b);
    }
    else
    {
        from.z = height;
        to.z = height;
    }
    // Both actors stand at the ends of the line and would block it themselves. Without SOLID the
    // test passes them by, and the bits return when the function ends.
    SolidBitAside asideA(a);
    // The same actor may be given twice: this guard then saves a cleared bit, and as it is
    // destroyed first, the other guard restores the true one last.
    SolidBitAside asideB(b);
    return IsSegmentClear(from, to, 0, excludedFlags);
}

// Both ends share the same z, so the line is level at the given height.
bool Stage::HasLineOfSightBetweenPoints(float x1, float y1, float x2, float y2, float height,
                                        uint32_t requiredFlags, uint32_t excludedFlags)
{
    return IsSegmentClear(Vector3{x1, y1, height}, Vector3{x2, y2, height}, requiredFlags, excludedFlags);
}

bool Stage::IsSegmentClearIgnoringActor(const Vector3& start, const Vector3& end, StageObject* actor,
                                        uint32_t excludedFlags)
{
    // With a null actor this changes nothing, and the call is a plain segment test.
    SolidBitAside aside(actor);
    return IsSegmentClear(start, end, 0, excludedFlags);
}

// Tells whether a circle can move from start to end past static solid actors. Candidates are
// fetched once for the whole path and thinned out. Then a point is tested as one segment, and a
// real circle is placed at steps along the way.
bool Stage::IsCircleSweepClear(float startX, float startY, float endX, float endY, bool skipDestructibleWalls,
                               bool* touchingWall, int excludedTag, float radius, float z)
{
    StageActorServices* actors = GetStageActorServices();
    if (touchingWall != nullptr)
    {
        *touchingWall = false;
    }
    // No radius to step by: a point, whose move is tested as a segment against the colliders.
    bool point = !(radius > 0.0f);
    if (point)
    {
        // Negative radii and NaN arrive here too, because the test above asks for a radius greater
        // than zero and negates the answer.
        radius = 0.0f;
    }
    Vector3 from{startX, startY, z};
    Vector3 to{endX, endY, z};
    int count = QueryLineCandidates(this, from, to, radius);
    float dx = endX - startX;
    float dy = endY - startY;
    bool moves = dx != 0.0f || dy != 0.0f;
    int m = 0;
    if (!point)
    {
        // Steps are at most 0.9 radius long, so neighbouring circles overlap. A move of 100 with
        // radius 20 gives 100 / 18 + 1 = 6.56, cut to 6 steps of about 16.7.
        float steps = sqrtf(dx * dx + dy * dy) / (0.9f * radius) + 1.0f;
        // Written as a negation because a comparison with NaN is false, so NaN is refused as well.
        // The upper limit also keeps the conversion to int in range.
        if (!(steps >= 0.0f) || steps > 1000000.0f)
        {
            // A sweep too long (or not a number) to step through is not known to be clear.
            return false;
        }
        m = (int)steps;
    }
    // The candidates a sweep can meet: static solid ones, less the excluded tag and (when asked) the
    // destructible walls, at the sweep's height.
    int kept = 0;
    // The list is thinned in place. The write index never runs ahead of the read index, so only
    // entries already looked at are overwritten.
    for (int c = 0; c < count; ++c)
    {
        StageObject* candidate = s_lineCandidates[c];
        uint32_t flags = Flags(candidate);
        // Both bits are needed, so moving actors do not stop a sweep.
        if ((flags & (STAGE_ACTOR_STATIC | STAGE_ACTOR_SOLID)) != (STAGE_ACTOR_STATIC | STAGE_ACTOR_SOLID))
        {
            continue;
        }
        // Zero or a negative tag means that no tag is excluded.
        if (excludedTag > 0 && candidate->tags.Test((uint32_t)excludedTag))
        {
            continue;
        }
        // A wall counts as destructible when it lacks the INDESTRUCTIBLE bit. The caller's flag is
        // set for such a wall among the candidates, before the height test and whatever the sweep
        // returns.
        if ((flags & STAGE_ACTOR_WALL) != 0 && (flags & STAGE_ACTOR_INDESTRUCTIBLE) == 0)
        {
            if (touchingWall != nullptr)
            {
                *touchingWall = true;
            }
            if (skipDestructibleWalls)
            {
                continue;
            }
        }
        const Vector3& centre = candidate->bounds.center;
        float halfHeight = HalfHeight(candidate);
        // The sweep is level, so height is settled here once and the steps below work in the
        // plane. A centre at -40 with half height 40 covers z from -80 to 0, both ends included.
        if (z < centre.z - halfHeight || z > centre.z + halfHeight)
        {
            continue;
        }
        s_lineCandidates[kept++] = candidate;
    }
    if (point && moves)
    {
        for (int c = 0; c < kept; ++c)
        {
            StageObject* candidate = s_lineCandidates[c];
            if (!SegmentReachesActor(candidate, from, to))
            {
                continue;
            }
            if (actors->GetColliderKind(candidate) == kStageColliderSphere)
            {
                return false;
            }
            const Matrix4& toLocal = candidate->transform.inverseWorldMatrix;
            // Beside the segment, a circle of radius zero asks about the starting point itself.
            if (actors->ActorColliderIntersectsSegment(candidate, Transform(toLocal, from),
                                                       Transform(toLocal, to)) ||
                actors->ActorColliderIntersectsCircle(candidate, Transform(toLocal, from), 0.0f))
            {
                return false;
            }
        }
        return true;
    }
    // Runs through m inclusive, so both the start and the end are tested. A point that does not
    // move comes here with m = 0 and gets a single test at its start.
    for (int i = 0; i <= m; ++i)
    {
        // Avoids dividing by zero when m is 0. Otherwise t runs from 0 to exactly 1, so the last
        // circle sits at the end of the move.
        float t = m > 0 ? (float)i / (float)m : 0.0f;
        Vector3 circle{startX + dx * t, startY + dy * t, z};
        for (int c = 0; c < kept; ++c)
        {
            StageObject* candidate = s_lineCandidates[c];
            const Vector3& centre = candidate->bounds.center;
            float cx = circle.x - centre.x;
            float cy = circle.y - centre.y;
            // Cheap rejection in the plane: circles further apart than their radii together cannot
            // touch, which saves the matrix transform and the collider test.
            if (sqrtf(cx * cx + cy * cy) > radius + HorizontalRadius(candidate))
            {
                continue;
            }
            Vector3 local = Transform(candidate->transform.inverseWorldMatrix, circle);
            if (actors->ActorColliderIntersectsCircle(candidate, local, radius))
            {
                return false;
            }
        }
    }
    return true;
}

StageRaycastResult Stage::Raycast(const Vector3& start, const Vector3& end, uint32_t requiredFlags,
                                  uint32_t excludedFlags)
{
    return RaycastWithExclusions(this, start, end, requiredFlags, excludedFlags, nullptr);
}

StageObject* Stage::RaycastObject(const Vector3& start, const Vector3& end, Vector3* hitPoint,
                                  uint32_t requiredFlags, uint32_t excludedFlags)
{
    StageRaycastResult result = Raycast(start, end, requiredFlags, excludedFlags);
    // Written on a miss as well, with whatever point the empty result holds, so callers should
    // check the returned object first.
    if (hitPoint != nullptr)
    {
        *hitPoint = result.point;
    }
    return result.object;
}

StageRaycastResult Stage::RaycastExcluding(const Vector3& start, const Vector3& end, uint32_t requiredFlags,
                                           const Array<StageObjectHandle>& excluded)
{
    // No flags are excluded here, only the actors named by the handles.
    return RaycastWithExclusions(this, start, end, requiredFlags, 0, &excluded);
}

// ---------------------------------------------------------------------------------------------------------
// Screen and ground.

Vector3 Stage::ScreenToWorld(float screenX, float screenY, float planeZ)
{
    // The cast gives null both when there is no main camera and when it is another kind of object;
    // either way the answer is a zero vector.
    SOCamera* camera = dynamic_cast<SOCamera*>(mainCamera);
    if (camera == nullptr)
    {
        return Vector3{};
    }
    Vector3 through = camera->ScreenToWorld(screenX, screenY);
    Vector3 origin = camera->GetPosition();
    Vector3 point;
    // A unit direction, so that the parallel test does not depend on how far the unprojected point lies.
    Vector3 direction = V3Normalize(V3Sub(through, origin));
    // The ray from the camera is met with the level plane at planeZ. If they do not meet, a zero
    // vector comes back.
    if (!RayIntersectsPlane(origin, direction, Vector3{0.0f, 0.0f, planeZ}, Vector3{0.0f, 0.0f, 1.0f},
                            &point))
    {
        return Vector3{};
    }
    return point;
}

Vector3 Stage::WorldToScreen(const Vector3& point)
{
    SOCamera* camera = dynamic_cast<SOCamera*>(mainCamera);
    return camera != nullptr ? camera->WorldToScreen(point) : Vector3{};
}

// Asks the services only where a cell with a tile type exists. A stage without cells, a missing
// cell and an empty cell all count as a pit.
float Stage::GetGroundHeightAtPosition(float x, float y)
{
    if (cells == nullptr)
    {
        return kPitDepth;
    }
    StageCellTile* cell = GetCellAtPosition(x, y);
    if (cell == nullptr || cell->tileType == nullptr)
    {
        return kPitDepth;
    }
    return GetStageServices()->GetGroundHeight(this, x, y);
}

// Puts the object on the highest solid actor surface at x, y that the ray finds, or on the ground
// if that is higher.
void Stage::SetPositionByStackingOnTop(StageObject* object, float x, float y)
{
    if (object == nullptr)
    {
        return;
    }
    float ground = GetGroundHeightAtPosition(x, y);
    StageServices* services = GetStageServices();
    // Remembered so that an object which was not filed before is not filed by this call.
    bool wasFiled = object->IsInSpatialDatabase();
    if (wasFiled)
    {
        // Taken out of the database so that the ray cannot hit the object itself and stack it on
        // its own top.
        services->UnfileObject(this, object);
    }
    // The ray runs from high to low, since smaller z is higher, and the nearest hit is therefore
    // the topmost surface.
    StageRaycastResult hit = Raycast(Vector3{x, y, -1500.0f}, Vector3{x, y, 500.0f}, STAGE_ACTOR_SOLID, 0);
    // With ground at 0 and a hit at -80 the object goes to -80. With no hit, or one below the
    // ground, it goes to the ground height.
    float z = hit.hit && hit.point.z < ground ? hit.point.z : ground;
    if (wasFiled)
    {
        services->FileObject(this, object);
    }
    SetObjectTransform(object, Vector3{x, y, z}, object->transform.angles.z, object->transform.scale);
}

// ---------------------------------------------------------------------------------------------------------
// Editor picking.

namespace
{
// Engine key that lets the editor pick actors below the ground surface.
const int kPickBelowGroundKey = 18;
// Collider kind of the actors that PickStageObject tests by their bounding box instead of leaving
// them to the raycast.
const int kColliderNone = 1;

bool DecalContainsGroundPoint(const SODecal* decal, const Vector3& ground)
{
    // Without a font or a bitmap both sizes stay 0, and the strict comparison at the end then
    // finds no point inside.
    float w = 0.0f;
    float h = 0.0f;
    if (decal->decalKind == SO_DECAL_TEXT)
    {
        if (decal->font != nullptr)
        {
            CV_Graphics_GetTextSize(decal->font, &w, &h, "%s", decal->GetText());
        }
    }
    else if (decal->bitmap != nullptr)
    {
        w = (float)decal->bitmap->width;
        h = (float)decal->bitmap->height;
    }
    // In the decal's own space its rectangle is centred on the origin. A bitmap 64 wide holds
    // local x between -32 and 32, with the edges themselves left out.
    Vector3 local = Transform(decal->transform.inverseWorldMatrix, ground);
    return fabsf(local.x) < w * 0.5f && fabsf(local.y) < h * 0.5f;
}
} // namespace

// Picks in three passes that share one best distance from the camera: a raycast for actors, a test
// of everything filed along the ray, and last the decals attached to the actor that the raycast
// hit.
StageObject* Stage::PickStageObject(float screenX, float screenY, uint32_t kindMask, float pickRadius)
{
    SOCamera* camera = dynamic_cast<SOCamera*>(mainCamera);
    SpatialDatabase* database = SpatialDatabase::Of(this);
    if (camera == nullptr || database == nullptr)
    {
        return nullptr;
    }
    StageActorServices* actors = GetStageActorServices();
    Vector3 eye = camera->GetPosition();
    // Both points lie on the ray under the cursor: one deep below the stage as the end of the
    // segment, one at height 0 for decals and the tile check.
    Vector3 far = ScreenToWorld(screenX, screenY, 5000.0f);
    Vector3 ground = ScreenToWorld(screenX, screenY, 0.0f);
    bool groundUnderRay = false;
    if (cells != nullptr && IsPositionInside(ground.x, ground.y))
    {
        StageCellTile* cell = GetCellAtPosition(ground.x, ground.y);
        groundUnderRay = cell != nullptr && cell->tileType != nullptr;
    }

    StageObject* pick = nullptr;
    StageObject* hitActor = nullptr;
    float best = FLT_MAX;
    if ((kindMask & (1u << SO_KIND_ACTOR)) != 0)
    {
        // No required or excluded flags, so actors that are not solid can be picked too.
        StageRaycastResult hit = Raycast(eye, far, 0, 0);
        // Where a tile lies under the cursor, a hit below it (z above 0.1) is dropped unless the
        // key is held. A hit at 0.05 still counts as on the surface.
        if (hit.hit &&
            !(CV_Core_GetKeyState(kPickBelowGroundKey) == 0 && groundUnderRay && hit.point.z > 0.1f))
        {
            pick = hit.object;
            hitActor = hit.object;
            best = sqrtf(V3DistanceSquared(eye, hit.point));
        }
    }

    StageObject** buffer = AcquireQueryBuffer();
    SpatialQuery query;
    // Asks for more kinds than the caller wants; the loop below applies kindMask.
    query.kindMask = 0xffffffu;
    query.includeProjectiles = true;
    query.results = buffer;
    query.maximumResults = kBufferSize;
    database->QuerySegment(&query, eye, far, 0.0f);
    int count = Clamped(query);
    for (int i = 0; i < count; ++i)
    {
        StageObject* object = buffer[i];
        uint32_t kind = object->GetKind();
        // The range check comes first because shifting a 32-bit value by 32 or more is undefined.
        if (kind >= 32 || (kindMask & (1u << kind)) == 0)
        {
            continue;
        }
        float distance = FLT_MAX;
        float margin = 4.0f;
        SODecal* decal = dynamic_cast<SODecal*>(object);
        // Only decals without a parent are tested against the ground. Those with a parent fall
        // through to the screen test, and the last pass looks at the ones on the hit actor.
        if (decal != nullptr && decal->GetParent() == nullptr)
        {
            if (!DecalContainsGroundPoint(decal, ground))
            {
                continue;
            }
            const Vector3& p = decal->transform.worldPosition;
            float dx = ground.x - p.x;
            float dy = ground.y - p.y;
            // Decals under the cursor share the same ground point, so the offset from the centre
            // separates them: 10 units off adds 1, 20 units off adds 4.
            distance = sqrtf(V3DistanceSquared(eye, ground)) + 0.01f * (dx * dx + dy * dy);
            margin += 0.01f;
        }
        else if (kind == SO_KIND_ACTOR)
        {
            // Actors with a collider had their chance in the raycast. Only those without one are
            // tested here, by their bounding box.
            if (actors->GetColliderKind(object) != kColliderNone)
            {
                continue;
            }
            GeometryBox box;
            box.minimum = object->bounds.boxMin;
            box.maximum = object->bounds.boxMax;
            Vector3 point;
            if (!SegmentTouchesBox(box, eye, far, &point))
            {
                continue;
            }
            distance = sqrtf(V3DistanceSquared(eye, point));
        }
        else
        {
            // Everything else is picked by how close its position appears to the cursor, so
            // pickRadius is in screen units here.
            Vector3 screen = WorldToScreen(object->transform.worldPosition);
            float sx = screen.x - screenX;
            float sy = screen.y - screenY;
            if (sqrtf(sx * sx + sy * sy) > pickRadius)
            {
                continue;
            }
            distance = sqrtf(V3DistanceSquared(eye, object->transform.worldPosition));
        }
        if (distance < best + margin)
        {
            pick = object;
            // A candidate slightly further away may take the pick, but best keeps the smaller
            // distance. With best 100 and margin 4, an object at 103 wins and the next still needs
            // less than 104; otherwise the limit would creep outwards.
            best = distance < best ? distance : best;
        }
    }

    // Uses the actor from the raycast even if another object has taken the pick since.
    if ((kindMask & (1u << SO_KIND_DECAL)) != 0 && hitActor != nullptr)
    {
        for (int i = 0; i < hitActor->GetNumberOfChildren(); ++i)
        {
            SODecal* decal = dynamic_cast<SODecal*>(hitActor->GetChild(i));
            Vector3 point;
            // An attached decal may lie up to 10 units behind the best distance and still win over
            // its actor. The first child that fits is taken, not the nearest.
            if (decal != nullptr && decal->IntersectSegment(eye, far, &point) &&
                sqrtf(V3DistanceSquared(eye, point)) < best + 10.0f)
            {
                pick = decal;
                break;
            }
        }
    }
    return pick;
}
