// The stage's pathfinder: movement classes and their sweeps, the distance fields flowing out from each
// player, and the queries the monsters and the test player ask.
#include "world/Pathfinding.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "framework/FrameworkHooks.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Heights are negative numbers here. FindBestMovementClass takes the larger one as the higher
// class, and lowHeight decides whether Sweep hands the low-height tag to the stage.
struct MovementClassInfo
{
    float radius;
    float testHeight;
    bool lowHeight;
};

// The index is the movement class itself, so the order matters: GetClassesForMovementType counts
// on 0 to 2 being the normal-height trio and 3 to 5 the low-height trio, and PruneUnreachableNodes
// names class 5 directly.
const MovementClassInfo kClasses[Pathfinding::kMovementClasses] = {
    {60.0f, -10.0f, false}, {45.0f, -10.0f, false}, {19.5f, -10.0f, false}, {52.0f, -60.0f, true},
    {45.0f, -60.0f, true},  {19.5f, -60.0f, true},  {19.5f, -10.0f, false},
};

// Cached lookups answer for positions this close to the one they were made for.
const float kCacheRadius = 10.0f;

// Compares squares to avoid a root, and the limit itself does not count as near. A stored
// coordinate of FLT_MAX squares to infinity, so it is near no ordinary position; that is how unset
// caches and seeds miss.
bool Near(float ax, float ay, float bx, float by, float distance)
{
    float dx = ax - bx;
    float dy = ay - by;
    return dx * dx + dy * dy < distance * distance;
}

// Gives 0 when the hook is not installed. ActorHeightLimit takes a tag of 0 to mean that no actor
// flies.
int RegisterTag(const char* name)
{
    int (*find)(const char*) = GetEmberlineHooks().actors.FindOrRegisterTag;
    return find != nullptr ? find(name) : 0;
}
} // namespace

// --- Edge validator ---------------------------------------------------------------------------------

void Pathfinding::EdgeValidator::GetMovementClass(int movementClass, float* radius, float* testHeight,
                                                  bool* lowHeight)
{
    // An index outside the table falls back to radius 0 and height -10 instead of reading past the
    // array.
    MovementClassInfo info{0.0f, -10.0f, false};
    if (movementClass >= 0 && movementClass < kMovementClasses)
    {
        info = kClasses[movementClass];
    }
    *radius = info.radius;
    *testHeight = info.testHeight;
    *lowHeight = info.lowHeight;
}

// Shared by both edge tests. A positive radius overrides the one from the class table; zero or a
// negative radius selects the class radius.
static bool Sweep(Pathfinding::EdgeValidator* validator, const Vector3& from, const Vector3& to,
                  int movementClass, float radius, bool* touchingWall)
{
    float classRadius;
    float height;
    bool lowHeight;
    validator->GetMovementClass(movementClass, &classRadius, &height, &lowHeight);
    // Cleared before the early return, so the caller reads a defined value even when there is no
    // stage to test against.
    if (touchingWall != nullptr)
    {
        *touchingWall = false;
    }
    // Without a stage nothing can block, so each edge counts as clear.
    if (validator->stage == nullptr)
    {
        return true;
    }
    return validator->stage->IsCircleSweepClear(
        from.x, from.y, to.x, to.y, movementClass == validator->GetWallBreakingClass(), touchingWall,
        lowHeight ? validator->lowHeightTag : 0, radius > 0.0f ? radius : classRadius, height);
}

bool Pathfinding::EdgeValidator::IsEdgeValid(const Vector3& from, const Vector3& to, int movementClass,
                                             float radius)
{
    return Sweep(this, from, to, movementClass, radius, nullptr);
}

// Turns the sweep into a cost factor: FLT_MAX for a blocked edge, 5 when the wall-breaking class
// touches a wall on the way, and 1 otherwise. Walls thus stay passable for that class but cost
// more than open ground.
float Pathfinding::EdgeValidator::IsEdgeValidWithResult(const Vector3& from, const Vector3& to,
                                                        int movementClass, float radius)
{
    bool touchingWall = false;
    if (!Sweep(this, from, to, movementClass, radius, &touchingWall))
    {
        return FLT_MAX;
    }
    return movementClass == GetWallBreakingClass() && touchingWall ? 5.0f : 1.0f;
}

bool Pathfinding::EdgeValidator::IsPointFree(const Vector3& point, float radius)
{
    if (stage == nullptr)
    {
        return true;
    }
    // A sweep from the point to itself tests just the circle standing there. The radius goes
    // through as given, with no class radius to fall back on.
    return stage->IsCircleSweepClear(point.x, point.y, point.x, point.y, false, nullptr, 0, radius, -10.0f);
}

// Picks the tightest class that still holds the radius. With a count of 7, radius 40 and limit 0,
// class 0 (60) is taken first, class 1 (45) replaces it, and the later ones are too narrow or no
// better, so the answer is 1. With limit -20, classes 1 and 2 drop out, 3 (52) replaces 0, and 4
// (45) replaces 3.
int Pathfinding::EdgeValidator::FindBestMovementClass(float radius, float heightLimit)
{
    int count = GetNumberOfMovementClasses();
    if (count < 2)
    {
        return 0;
    }
    int best = -1;
    float bestRadius = FLT_MAX;
    float bestHeight = 0.0f;
    // The last class is left out, so a size query cannot select it.
    for (int c = 0; c < count - 1; ++c)
    {
        float classRadius;
        float height;
        bool lowHeight;
        GetMovementClass(c, &classRadius, &height, &lowHeight);
        if (classRadius < radius)
        {
            continue;
        }
        // The limit applies once some class has been found. The first class wide enough is
        // accepted whatever its height, which leaves a fallback if no later one meets the limit.
        if (best >= 0 && height > heightLimit)
        {
            continue;
        }
        if (classRadius < bestRadius || height > bestHeight)
        {
            best = c;
            bestRadius = classRadius;
            bestHeight = height;
        }
    }
    // A radius wider than all the classes, such as 70, ends with no match and gets class 0, the
    // widest.
    return best >= 0 ? best : 0;
}

// Type 0 gives classes 0, 1, 2 and type 1 gives 3, 4, 5. Type 2 gives the wall-breaking class
// alone, and other types give an empty list.
Array<int> Pathfinding::EdgeValidator::GetClassesForMovementType(int type)
{
    Array<int> classes;
    if (type == 0 || type == 1)
    {
        for (int i = 0; i < 3; ++i)
        {
            classes.Add(type * 3 + i);
        }
    }
    else if (type == 2)
    {
        classes.Add(GetWallBreakingClass());
    }
    return classes;
}

// --- Distance fields ------------------------------------------------------------------------------------

PathSearch::PathSearch(PathNodeGrid* grid, int movementClass)
    : grid(grid), movementClass(movementClass),
      classMask(movementClass >= 0 && movementClass < 32 ? 1u << movementClass : 0u)
{
    int count = grid->width * grid->height;
    // Allocation failure leaves entries null instead of throwing. Build checks for that before the
    // search can be used, since the other methods index entries unchecked.
    entries = new (std::nothrow) PathSearchEntry[(size_t)count];
    if (entries != nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            // Entry i belongs to node i for the life of the search. The search therefore depends
            // on the grid's node array staying where it is.
            entries[i].node = &grid->nodes[i];
        }
    }
    snapOffset = 0.51f * (float)grid->spacingX;
    // Far from every position, so that the first target seeds a flood and misses the cache.
    seededX = seededY = FLT_MAX;
    cacheX = cacheY = FLT_MAX;
}

PathSearch::~PathSearch()
{
    delete[] entries;
}

// Forgets the target but keeps the entries and the generation, so the old distances remain
// readable until a new flood replaces them. With hasTarget at 0, the next Update runs without the
// expansion limit.
void PathSearch::Reset()
{
    hasTarget = 0;
    seededX = FLT_MAX;
    seededY = FLT_MAX;
}

// Generations stand in for clearing the array between floods. At generation 7, an entry stamped 3
// still counts for the wall-breaking class but not for the others. An entry at 0 passes for those
// others, yet EntryDistance still reports it as FLT_MAX.
bool PathSearch::IsReached(const PathSearchEntry* entry) const
{
    if (entry->generation == generation)
    {
        return true;
    }
    if (movementClass == grid->validator->GetWallBreakingClass())
    {
        return entry->generation >= 1;
    }
    return entry->generation == 0;
}

// Reads the cache but never fills it; PrepareSearch does that with the target's position. A mover
// within 10 units of the cached target therefore gets the target's own entry without a node
// search. The result can be null from the cache as well as from a fresh lookup.
PathSearchEntry* PathSearch::LookUpEntry(const Vector3& position, bool useCache, bool* fromCache)
{
    if (fromCache != nullptr)
    {
        *fromCache = false;
    }
    if (useCache && Near(position.x, position.y, cacheX, cacheY, kCacheRadius))
    {
        if (fromCache != nullptr)
        {
            *fromCache = true;
        }
        return cacheEntry;
    }
    PathNode* node = grid->FindNearestNode(position, movementClass, true, -1.0f);
    if (node == nullptr)
    {
        return nullptr;
    }
    PathSearchEntry* entry = EntryOf(node);
    return IsReached(entry) ? entry : nullptr;
}

// Spreads distances outward from the target, so one flood serves every mover that asks about it.
// The first flood after construction or Reset runs to its end in one call; later calls stop after
// about 100 expansions and leave the rest in open for the next call.
void PathSearch::Update(const Vector3& target, const Vector3& boxCentre, const Vector3& boxSize)
{
    int64_t limit = INT64_MAX;
    if (hasTarget)
    {
        float cell = grid->stage != nullptr ? (float)grid->stage->GetCellSize() : (float)grid->spacingX;
        // A target that moved less than one cell keeps the present field, but only if that field
        // is complete. An unfinished flood goes on regardless.
        if (Near(requestedX, requestedY, target.x, target.y, cell) && open.IsEmpty())
        {
            return;
        }
        limit = 100;
    }
    hasTarget = 1;
    requestedX = target.x;
    requestedY = target.y;
    uint32_t startTime = CV_Core_GetTime();

    PathNode* targetNode = grid->FindNearestNode(target, movementClass, true, -1.0f);
    if (targetNode == nullptr)
    {
        return;
    }
    // A new flood starts only when the last one has emptied open. Seeding earlier would mix
    // distances to two targets, so a moving target waits until the running flood is done.
    if ((fabsf(seededX - target.x) >= 1e-6f || fabsf(seededY - target.y) >= 1e-6f) && open.IsEmpty())
    {
        seededX = target.x;
        seededY = target.y;
        open.Push(targetNode, 0);
        // Raising the generation makes all entries unvisited at once: going from 4 to 5, anything
        // stamped 4 may be overwritten whatever its distance.
        ++generation;
        PathSearchEntry* entry = EntryOf(targetNode);
        entry->generation = generation;
        entry->distance = 0;
    }

    float halfWidth = boxSize.x * 0.5f;
    float halfHeight = boxSize.y * 0.5f;
    int64_t expansions = 0;
    while (!open.IsEmpty())
    {
        PathNode* node = open.Pop();
        int32_t distance = EntryOf(node)->distance;
        for (int i = 0; i < node->neighbourCount; ++i)
        {
            const PathNodeLink& link = node->links[i];
            // A link is usable only if it carries this search's class bit, so each class floods
            // its own network over the same nodes.
            if ((link.classMask & classMask) == 0)
            {
                continue;
            }
            // Added in 64 bits and clamped, because a sum that wrapped to a negative distance
            // would look shorter than any real path.
            int64_t wide = (int64_t)distance + link.cost;
            int32_t newDistance = wide > INT32_MAX ? INT32_MAX : (int32_t)wide;
            PathSearchEntry* next = EntryOf(link.neighbour);
            // Entries of this flood are rewritten only by a strictly shorter way. That keeps equal
            // routes from being pushed again and lets the flood come to an end.
            if (next->generation == generation && next->distance <= newDistance)
            {
                continue;
            }
            // Nodes outside the box are neither stamped nor pushed, so the flood cannot pass
            // through them to reach others.
            if (fabsf(link.neighbour->x - boxCentre.x) > halfWidth ||
                fabsf(link.neighbour->y - boxCentre.y) > halfHeight)
            {
                continue;
            }
            next->generation = generation;
            next->distance = newDistance;
            open.Push(link.neighbour, newDistance);
            ++expansions;
        }
        // Checked after a node's links are all handled, never in the middle, because the node has
        // already been popped and its remaining links would be lost. The limit can be overshot: 98
        // expansions and a node adding 4 end at 102.
        if (expansions >= limit)
        {
            break;
        }
    }
    // The unsigned subtraction gives the right elapsed time even if the clock wraps during the
    // flood.
    uint32_t elapsed = CV_Core_GetTime() - startTime;
    if (elapsed >= 3)
    {
        CV_Core_DeveloperPrint("Path finding to point took %d msecs.", (int)elapsed);
    }
}

// Walks down the distance field from the mover, stepping to the reached neighbour with the lowest
// distance. Points come back in reverse: for a mover at A whose next steps are B and C, the list
// is C, B, A. It is empty if the mover is off the grid or no entry can be found.
Array<Vector3> PathSearch::GetWaypoints(const Vector3& mover, int maximumCount)
{
    Array<Vector3> points;
    PathNode* node = grid->NodeAt(mover.x, mover.y);
    if (node == nullptr)
    {
        return points;
    }
    PathSearchEntry* entry = EntryOf(node);
    // The mover's own node may be one the flood never entered, for example beside a wall. The
    // cached entry or the nearest node for this class then serves as the start.
    if (entry->generation != generation)
    {
        if (Near(mover.x, mover.y, cacheX, cacheY, kCacheRadius))
        {
            entry = cacheEntry;
        }
        else
        {
            PathNode* nearest = grid->FindNearestNode(mover, movementClass, true, -1.0f);
            if (nearest == nullptr)
            {
                return points;
            }
            entry = EntryOf(nearest);
            bool wallBreaking = movementClass == grid->validator->GetWallBreakingClass();
            if (!(entry->generation >= 1 || (entry->generation == 0 && !wallBreaking) ||
                  entry->generation == generation))
            {
                return points;
            }
        }
        if (entry == nullptr)
        {
            return points;
        }
    }
    // Added before the count is tested, so even a maximumCount of 0 yields this one point.
    points.Add(Vector3{entry->node->x, entry->node->y, 0.0f});
    // Reaching distance 0 does not end the loop. The count bounds the walk, unless it first meets
    // an entry no flood has stamped or finds no reached neighbour.
    while (points.count < maximumCount && entry->generation >= 1)
    {
        PathSearchEntry* best = nullptr;
        const PathNode* current = entry->node;
        for (int i = 0; i < current->neighbourCount; ++i)
        {
            const PathNodeLink& link = current->links[i];
            if ((link.classMask & classMask) == 0)
            {
                continue;
            }
            PathSearchEntry* next = EntryOf(link.neighbour);
            // Any past flood is good enough for a step, not just the current one, so a path can
            // still be read while a new flood is only partly spread.
            if (next->generation >= 1 && (best == nullptr || next->distance < best->distance))
            {
                best = next;
            }
        }
        if (best == nullptr)
        {
            break;
        }
        entry = best;
        // Inserting at the front puts the step furthest along first and leaves the mover's node
        // last.
        points.Insert(0, Vector3{entry->node->x, entry->node->y, 0.0f});
    }
    return points;
}

void PathSearch::DrawDistances(cv_font_t* font)
{
    if (font == nullptr)
    {
        return;
    }
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t align = 0;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
    CV_Graphics_SetDepth(&zero);
    int count = grid->width * grid->height;
    for (int i = 0; i < count; ++i)
    {
        const PathSearchEntry& entry = entries[i];
        // Shows the current flood alone; distances left from earlier ones are hidden.
        if (entry.generation != generation)
        {
            continue;
        }
        // Red fades with distance: 0 gives 1.0, 250 gives 0.5, and 500 or more gives 0.
        float r = 1.0f - fminf((float)entry.distance * 0.002f, 1.0f);
        const float g = 0.5f;
        const float b = 0.75f;
        CV_Graphics_SetColor(&r, &g, &b);
        float x = entry.node->x;
        float y = entry.node->y;
        CV_Graphics_DrawText(font, &x, &y, "%d", (int)entry.distance);
    }
    CV_Graphics_SetColor(&one, &one, &one);
}

// --- Pathfinding ----------------------------------------------------------------------------------------

Pathfinding::Pathfinding()
{
    embeddedValidator.lowHeightTag = RegisterTag("LOW_HEIGHT");
    flyingTag = RegisterTag("FLYING");
    validator = &embeddedValidator;
}

Pathfinding::~Pathfinding()
{
    Clear();
}

// Null restores the embedded validator. A replacement is not owned and must outlive its use here.
// Build passes the pointer to the grid, so set it before Build for the links to be made with it.
void Pathfinding::SetEdgeValidator(EdgeValidator* replacement)
{
    validator = replacement != nullptr ? replacement : &embeddedValidator;
}

// Leaves every search slot and the grid null, so it can be called repeatedly and later queries
// find no search. The searches point into the grid's nodes and therefore go first.
void Pathfinding::Clear()
{
    for (auto& slot : searches)
    {
        for (PathSearch*& search : slot)
        {
            delete search;
            search = nullptr;
        }
    }
    delete grid;
    grid = nullptr;
    pruned = 0;
}

// Replaces everything for the new stage. A null stage, a size out of range or a failed allocation
// leaves no grid and no searches, and the queries then answer FLT_MAX, false or an empty path.
void Pathfinding::Build(Stage* newStage)
{
    Clear();
    stage = newStage;
    embeddedValidator.stage = newStage;
    // The embedded validator always follows the new stage, while a replacement that already has a
    // stage keeps its own.
    if (validator->stage == nullptr)
    {
        validator->stage = newStage;
    }
    if (newStage == nullptr)
    {
        return;
    }
    int width = newStage->GetWidth();
    int height = newStage->GetHeight();
    // Node columns and rows are 16-bit.
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
    {
        CV_Core_DeveloperPrint("Pathfinding: no node grid for a stage of %d x %d cells.", width, height);
        return;
    }
    grid = new PathNodeGrid(newStage, width, height, validator);
    if (grid->nodes == nullptr)
    {
        CV_Core_DeveloperPrint("Pathfinding: out of memory for %d x %d path nodes.", width, height);
        Clear();
        return;
    }
    grid->BuildNodes();
    uint32_t startTime = CV_Core_GetTime();
    // Needs the nodes from BuildNodes, and covers the full range of columns and rows, from 0 to
    // the last index.
    grid->UpdateConnectivity(0.0f, 0.0f, (float)(width - 1), (float)(height - 1), false);
    CV_Core_DeveloperPrint("Node connectivity calculation took %d msecs.",
                           (int)(CV_Core_GetTime() - startTime));
    for (auto& slot : searches)
    {
        for (int c = 0; c < kMovementClasses; ++c)
        {
            slot[c] = new PathSearch(grid, c);
            if (slot[c]->entries == nullptr)
            {
                CV_Core_DeveloperPrint("Pathfinding: out of memory for the distance fields of %d x %d nodes.",
                                       width, height);
                // One failure discards all the searches and the grid, so a pathfinder is never
                // left with just some of its classes.
                Clear();
                return;
            }
        }
    }
}

PathSearch* Pathfinding::GetSearch(int slot, int movementClass)
{
    if (slot < 0 || slot >= kPlayerSlots || movementClass < 0 || movementClass >= kMovementClasses)
    {
        return nullptr;
    }
    return searches[slot][movementClass];
}

uint32_t Pathfinding::StageTime() const
{
    return stage != nullptr ? stage->GetTime() : 0;
}

void Pathfinding::ResetSearches()
{
    for (auto& slot : searches)
    {
        for (PathSearch* search : slot)
        {
            if (search != nullptr)
            {
                search->Reset();
            }
        }
    }
}

// Resets the searches first so that the next query floods again over the changed links. The
// recorded time holds back Update until the area has been quiet for a while.
void Pathfinding::InvalidateArea(const Vector3& position, bool queued, float radius)
{
    if (grid == nullptr)
    {
        return;
    }
    ResetSearches();
    grid->InvalidateRect(position, queued, radius);
    lastChangeTime = (int32_t)StageTime();
}

void Pathfinding::Update()
{
    // Each new change restarts the wait: after one at 5000, nothing is processed until stage time
    // 6000. The sum is made in 64 bits so that a late time plus 1000 cannot overflow.
    if ((int64_t)StageTime() < (int64_t)lastChangeTime + 1000)
    {
        return;
    }
    if (grid == nullptr)
    {
        return;
    }
    grid->ProcessQueuedRect();
    Vector3 size{(float)stage->GetWorldWidth(), (float)stage->GetWorldHeight(), 0.0f};
    Vector3 centre{size.x * 0.5f, size.y * 0.5f, 0.0f};
    for (auto& slot : searches)
    {
        for (PathSearch* search : slot)
        {
            if (search != nullptr && !search->open.IsEmpty())
            {
                // Continues with the seed as target, not the latest request. This also sets the
                // requested position back to the seed, so once the flood ends, a target more than
                // a cell away from it starts a new one.
                search->Update(Vector3{search->seededX, search->seededY, 0.0f}, centre, size);
            }
        }
    }
}

// Common entry to the distance fields: it refreshes the field if the target has moved a cell or
// more and update is set, then checks that the target stands on a reached entry. Null means no
// answer is possible. With noCache the cache is neither read nor replaced.
PathSearch* Pathfinding::PrepareSearch(const Vector3& target, int movementClass, bool update, int slot,
                                       bool noCache)
{
    PathSearch* search = GetSearch(slot, movementClass);
    if (search == nullptr || stage == nullptr)
    {
        return nullptr;
    }
    bool near = search->hasTarget &&
                Near(search->requestedX, search->requestedY, target.x, target.y, (float)stage->GetCellSize());
    if (!near && update)
    {
        Vector3 size{(float)stage->GetWorldWidth(), (float)stage->GetWorldHeight(), 0.0f};
        search->Update(target, Vector3{size.x * 0.5f, size.y * 0.5f, 0.0f}, size);
    }
    PathSearchEntry* entry;
    if (!noCache && Near(target.x, target.y, search->cacheX, search->cacheY, kCacheRadius))
    {
        entry = search->cacheEntry;
    }
    else
    {
        entry = search->LookUpEntry(target, false);
        if (!noCache)
        {
            search->cacheX = target.x;
            search->cacheY = target.y;
            // A null result is stored too, so a target off the field is not looked up again while
            // it stays within 10 units. What is kept is a pointer into entries, so the distance
            // read through it is the present one.
            search->cacheEntry = entry;
        }
    }
    return entry != nullptr ? search : nullptr;
}

// FLT_MAX stands for no path, both for a missing entry and for one that no flood has stamped.
static float EntryDistance(const PathSearchEntry* entry)
{
    return entry != nullptr && entry->generation >= 1 ? (float)entry->distance : FLT_MAX;
}

float Pathfinding::GetPathDistanceForSize(const Vector3& mover, const Vector3& target, int slot, float radius,
                                          float heightLimit)
{
    int movementClass = validator != nullptr ? validator->FindBestMovementClass(radius, heightLimit) : 0;
    PathSearch* search = PrepareSearch(target, movementClass, true, slot, false);
    if (search == nullptr)
    {
        return FLT_MAX;
    }
    return EntryDistance(search->LookUpEntry(mover, true));
}

// The limit of -20 rules out classes at height -10 once a first fit exists, steering flying actors
// to the low-height classes at -60. A limit of 0 excludes nothing in the table.
static float ActorHeightLimit(const StageObject* actor, int flyingTag)
{
    return flyingTag > 0 && actor->tags.Test((uint32_t)flyingTag) ? -20.0f : 0.0f;
}

float Pathfinding::GetPathDistanceForActor(StageObject* mover, StageObject* target, int slot)
{
    if (mover == nullptr || target == nullptr)
    {
        return FLT_MAX;
    }
    return GetPathDistanceForSize(mover->transform.worldPosition, target->transform.worldPosition, slot,
                                  GetStageActorServices()->GetBoundingRadius(mover),
                                  ActorHeightLimit(mover, flyingTag));
}

Array<Vector3> Pathfinding::GetPathForActor(StageObject* mover, StageObject* target, int slot,
                                            int maximumCount)
{
    if (mover == nullptr || target == nullptr)
    {
        return Array<Vector3>();
    }
    int movementClass = validator->FindBestMovementClass(GetStageActorServices()->GetBoundingRadius(mover),
                                                         ActorHeightLimit(mover, flyingTag));
    PathSearch* search = PrepareSearch(target->transform.worldPosition, movementClass, true, slot, false);
    if (search == nullptr)
    {
        return Array<Vector3>();
    }
    return search->GetWaypoints(mover->transform.worldPosition, maximumCount);
}

float Pathfinding::GetPathDistance(const Vector3& mover, const Vector3& target, int slot, bool update)
{
    PathSearch* search = PrepareSearch(target, validator->GetWallBreakingClass(), update, slot, false);
    if (search == nullptr)
    {
        return FLT_MAX;
    }
    return EntryDistance(search->LookUpEntry(mover, true));
}

Array<Vector3> Pathfinding::GetPath(const Vector3& mover, const Vector3& target, int slot, bool update)
{
    PathSearch* search = PrepareSearch(target, validator->GetWallBreakingClass(), update, slot, false);
    if (search == nullptr)
    {
        return Array<Vector3>();
    }
    return search->GetWaypoints(mover, 15);
}

bool Pathfinding::IsPointReachable(const Vector3& target, const Vector3& point, int slot, bool update,
                                   float radius)
{
    if (validator == nullptr)
    {
        return false;
    }
    int wallBreaking = validator->GetWallBreakingClass();
    // Bypasses the cache so that this query does not displace the target position the path queries
    // rely on.
    PathSearch* search = PrepareSearch(target, wallBreaking, update, slot, true);
    if (search == nullptr)
    {
        return false;
    }
    // The grid needs no null test here, since PrepareSearch gives a search only while a built grid
    // exists.
    PathNode* node = grid->FindNearestNode(point, wallBreaking, true, radius);
    return node != nullptr && search->IsReached(search->EntryOf(node));
}

// Cuts off nodes that neither the wall-breaking class nor class 5, the narrowest low-height one,
// has reached from the position. The reset beforehand lifts the expansion limit, because a flood
// stopped halfway would make reachable nodes look cut off.
void Pathfinding::PruneUnreachableNodes(const Vector3& position, int slot)
{
    ResetSearches();
    PathSearch* wallBreaking = PrepareSearch(position, validator->GetWallBreakingClass(), true, slot, true);
    PathSearch* small = PrepareSearch(position, 5, true, slot, true);
    if (wallBreaking != nullptr && small != nullptr)
    {
        int count = grid->width * grid->height;
        for (int i = 0; i < count; ++i)
        {
            // Tests for never having been reached by any flood of this slot, so nodes known from
            // earlier floods are kept as well.
            if (wallBreaking->entries[i].generation <= 0 && small->entries[i].generation <= 0)
            {
                grid->nodes[i].neighbourCount = 0;
                grid->nodes[i].classMask = 0;
            }
        }
    }
    pruned = 1;
}

// Searches node to node between two arbitrary points, without using or disturbing the players'
// distance fields and their caches.
Array<Vector3> Pathfinding::FindPath(const Vector3& from, const Vector3& to, int costLimitCells, float radius,
                                     float heightLimit)
{
    Array<Vector3> points;
    if (grid == nullptr)
    {
        return points;
    }
    int movementClass = validator->FindBestMovementClass(radius, heightLimit);
    PathNode* start = grid->FindNearestNode(from, movementClass, false, -1.0f);
    PathNode* goal = grid->FindNearestNode(to, movementClass, true, -1.0f);
    Array<PathNode*> nodes = grid->FindNodePath(start, goal, movementClass, costLimitCells);
    for (PathNode* node : nodes)
    {
        points.Add(Vector3{node->x, node->y, 0.0f});
    }
    return points;
}

void Pathfinding::DrawDebug(cv_font_t* font)
{
    if (grid != nullptr && searches[0][2] != nullptr)
    {
        searches[0][2]->DrawDistances(font);
    }
}

// --- One pathfinder per stage -------------------------------------------------------------------------

namespace
{
struct StagePathfinder
{
    Stage* stage;
    Pathfinding* pathfinding;
};
// Owns the pathfinders and finds them by stage address.
Array<StagePathfinder> s_pathfinders;
} // namespace

// Creates the pathfinder on first request but does not build it. Until Stage_RebuildPathfinding
// has run, its distance queries give FLT_MAX and its paths are empty.
Pathfinding* Stage_GetPathfinding(Stage* stage)
{
    if (stage == nullptr)
    {
        return nullptr;
    }
    for (const StagePathfinder& entry : s_pathfinders)
    {
        if (entry.stage == stage)
        {
            return entry.pathfinding;
        }
    }
    Pathfinding* pathfinding = new Pathfinding();
    s_pathfinders.Add(StagePathfinder{stage, pathfinding});
    return pathfinding;
}

// Has to run when a stage goes away, or a later stage at the same address would be handed the old
// pathfinder.
void Stage_ReleasePathfinding(Stage* stage)
{
    for (int i = 0; i < s_pathfinders.count; ++i)
    {
        if (s_pathfinders[i].stage == stage)
        {
            delete s_pathfinders[i].pathfinding;
            s_pathfinders.RemoveAt(i);
            // Leaves at once, because RemoveAt has changed the array being walked and a stage has
            // at most one entry.
            return;
        }
    }
}

void Stage_RebuildPathfinding(Stage* stage)
{
    if (Pathfinding* pathfinding = Stage_GetPathfinding(stage))
    {
        pathfinding->Build(stage);
    }
}
