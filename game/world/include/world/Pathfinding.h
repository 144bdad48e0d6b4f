// Grid pathfinding: one node per stage cell, edges linked per movement class, Dijkstra distance fields
// per player and class that the monsters share, and a point-to-point A* search.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Vector3.h"

struct cv_font_t;
class Stage;
class StageObject;
class PathNodeGrid;
class PathSearch;
struct PathSearchEntry;

class Pathfinding
{
  public:
    static constexpr int kPlayerSlots = 4;
    static constexpr int kMovementClasses = 7;

    // Answers whether a circle of a movement class can travel between two points of the stage.
    class EdgeValidator
    {
      public:
        virtual ~EdgeValidator() {}
        virtual bool IsEdgeValid(const Vector3& from, const Vector3& to, int movementClass, float radius);
        // FLT_MAX when blocked; 5 when only the wall-breaking class passes through a breakable wall; else 1.
        virtual float IsEdgeValidWithResult(const Vector3& from, const Vector3& to, int movementClass,
                                            float radius);
        virtual bool IsPointFree(const Vector3& point, float radius);
        virtual int FindBestMovementClass(float radius, float heightLimit);
        virtual void GetMovementClass(int movementClass, float* radius, float* testHeight, bool* lowHeight);
        virtual int GetNumberOfMovementClasses() { return kMovementClasses; }
        virtual int GetNumberOfMovementTypes() { return 3; }
        virtual Array<int> GetClassesForMovementType(int type);
        virtual int GetWallBreakingClass() { return 6; }

        Stage* stage = nullptr;
        int lowHeightTag = 0;
    };

    Pathfinding();
    ~Pathfinding();
    Pathfinding(const Pathfinding&) = delete;
    Pathfinding& operator=(const Pathfinding&) = delete;

    void Build(Stage* stage);
    void Clear();
    EdgeValidator* GetEdgeValidator() { return validator; }
    // Another validator in place of the embedded one (null restores it); takes effect at the next build.
    void SetEdgeValidator(EdgeValidator* replacement);

    void InvalidateArea(const Vector3& position, bool queued, float radius);
    void Update();
    void PruneUnreachableNodes(const Vector3& position, int slot);
    PathSearch* PrepareSearch(const Vector3& target, int movementClass, bool update, int slot, bool noCache);

    float GetPathDistanceForSize(const Vector3& mover, const Vector3& target, int slot, float radius,
                                 float heightLimit);
    float GetPathDistanceForActor(StageObject* mover, StageObject* target, int slot);
    Array<Vector3> GetPathForActor(StageObject* mover, StageObject* target, int slot, int maximumCount);
    float GetPathDistance(const Vector3& mover, const Vector3& target, int slot, bool update);
    Array<Vector3> GetPath(const Vector3& mover, const Vector3& target, int slot, bool update);
    bool IsPointReachable(const Vector3& target, const Vector3& point, int slot, bool update, float radius);
    Array<Vector3> FindPath(const Vector3& from, const Vector3& to, int costLimitCells, float radius,
                            float heightLimit);
    // Draws nothing without a font.
    void DrawDebug(cv_font_t* font);

    PathNodeGrid* GetGrid() { return grid; }
    // Null before the build or for a slot or class out of range.
    PathSearch* GetSearch(int slot, int movementClass);
    bool IsPruned() const { return pruned != 0; }
    int32_t GetLastChangeTime() const { return lastChangeTime; }

  private:
    void ResetSearches();
    uint32_t StageTime() const;

    PathNodeGrid* grid = nullptr;
    PathSearch* searches[kPlayerSlots][kMovementClasses] = {};
    EdgeValidator* validator = nullptr;
    EdgeValidator embeddedValidator;
    Stage* stage = nullptr;
    uint8_t pruned = 0;
    int32_t lastChangeTime = 0;
    int flyingTag = 0;
};

// The pathfinder of a stage, made on first use (main thread only), and its release with the stage.
Pathfinding* Stage_GetPathfinding(Stage* stage);
void Stage_ReleasePathfinding(Stage* stage);
// The default game-start rebuild of the framework: the stage's pathfinder built over its cells.
void Stage_RebuildPathfinding(Stage* stage);

struct PathNode;

struct PathNodeLink
{
    PathNode* neighbour = nullptr;
    int32_t cost = 0;
    uint32_t classMask = 0;
};

struct PathNode
{
    uint16_t column = 0;
    uint16_t row = 0;
    float x = 0.0f;
    float y = 0.0f;
    PathNodeLink links[8];
    int32_t neighbourCount = 0;
    uint32_t classMask = 0;
    uint8_t open = 0;
    PathNode* parent = nullptr;
    int32_t g = 0;
    int32_t f = 0;

    bool IsUsable(int movementClass) const
    {
        return neighbourCount > 0 && movementClass >= 0 && movementClass < 32 &&
               ((classMask >> movementClass) & 1u) != 0;
    }
};

class PathNodeHeap
{
  public:
    struct Item
    {
        PathNode* node;
        int32_t key;
    };

    void Push(PathNode* node, int32_t key);
    // Null when empty.
    PathNode* Pop(int32_t* key = nullptr);
    bool IsEmpty() const { return items.count == 0; }
    int Count() const { return items.count; }
    void Clear() { items.count = 0; }

    Array<Item> items;
};

struct PathRect
{
    float minX, minY, maxX, maxY;
};

class PathNodeGrid
{
  public:
    PathNodeGrid(Stage* stage, int width, int height, Pathfinding::EdgeValidator* validator);
    ~PathNodeGrid();
    PathNodeGrid(const PathNodeGrid&) = delete;
    PathNodeGrid& operator=(const PathNodeGrid&) = delete;

    void InvalidateRect(const Vector3& position, bool queued, float radius);
    void UpdateConnectivity(float minX, float minY, float maxX, float maxY, bool incremental);
    void ProcessQueuedRect();
    void BuildNodes();
    // From the goal back to the start; empty when there is no path within the limit.
    Array<PathNode*> FindNodePath(PathNode* start, PathNode* goal, int movementClass, int costLimitCells);
    PathNode* FindNearestNode(const Vector3& position, int movementClass, bool clearLine, float radius);

    // The node whose cell holds the position (snapped half a cell), or null off the grid.
    PathNode* NodeAt(float x, float y);
    PathNode* GetNode(int column, int row)
    {
        return column >= 0 && column < width && row >= 0 && row < height ? &nodes[row * width + column]
                                                                         : nullptr;
    }
    int Index(const PathNode* node) const { return (int)(node - nodes); }

    Stage* stage;
    PathNode* nodes = nullptr;
    int32_t width;
    int32_t height;
    int32_t spacingX = 1;
    int32_t spacingY = 1;
    Pathfinding::EdgeValidator* validator;
    Array<PathRect> queue;
};

struct PathSearchEntry
{
    PathNode* node = nullptr;
    int32_t generation = 0;
    int32_t distance = 0;
};

class PathSearch
{
  public:
    PathSearch(PathNodeGrid* grid, int movementClass);
    ~PathSearch();
    PathSearch(const PathSearch&) = delete;
    PathSearch& operator=(const PathSearch&) = delete;

    void Update(const Vector3& target, const Vector3& boxCentre, const Vector3& boxSize);
    Array<Vector3> GetWaypoints(const Vector3& mover, int maximumCount);
    void DrawDistances(cv_font_t* font);

    PathSearchEntry* EntryOf(const PathNode* node) { return &entries[grid->Index(node)]; }
    // Reached: the current flood touched it, or an older one did (wall-breaking class), or never (others).
    bool IsReached(const PathSearchEntry* entry) const;
    // The entry of the mover's position: the cached one nearby, else the nearest usable node's.
    PathSearchEntry* LookUpEntry(const Vector3& position, bool useCache, bool* fromCache = nullptr);
    void Reset();

    PathNodeGrid* grid;
    int32_t movementClass;
    uint32_t classMask;
    PathSearchEntry* entries = nullptr;
    int32_t generation = 0;
    float seededX = 0.0f;
    float seededY = 0.0f;
    float requestedX = 0.0f;
    float requestedY = 0.0f;
    uint8_t hasTarget = 0;
    float snapOffset = 0.0f;
    float cacheX = 0.0f;
    float cacheY = 0.0f;
    PathSearchEntry* cacheEntry = nullptr;
    PathNodeHeap open;
};
