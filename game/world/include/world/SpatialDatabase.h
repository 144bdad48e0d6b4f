// The stage's index of its objects by bounds: which objects of given kinds lie near a point, in a box, along
// a segment or inside a camera's view. The production index keeps a bounding-box tree per kind and two
// uniform grids for moving actors; the reference implementation scans a plain list and serves as a
// cross-check.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Vector3.h"
#include "world/StageObject.h"
#include "world/StageServices.h"

class SOCamera;
class Stage;

// What a filed object's spatial-database entry points at.
struct SpatialDatabaseEntry
{
};

class SpatialQueryFilter
{
  public:
    virtual ~SpatialQueryFilter() = default;
    virtual bool Accept(StageObject* object) = 0;
};

// Filled by the caller. With a maximum above 0 the objects go into the results array (at most that many);
// a maximum of 0 selects visible-set mode, which appends the enabled objects inside the main camera's view
// to the per-kind lists (eight arrays indexed by kind id).
struct SpatialQuery
{
    uint32_t kindMask = 0;
    SpatialQueryFilter* filter = nullptr;
    bool includeProjectiles = false;
    StageObject** results = nullptr;
    int32_t resultCount = 0;
    int32_t maximumResults = 0;
    Array<StageObject*>* kindLists = nullptr;
};

// A tree node or a grid bucket.
struct SpatialDatabaseNode : public SpatialDatabaseEntry
{
    Vector3 boxMin;
    Vector3 boxMax;
    SpatialDatabaseNode* parent = nullptr;
    Array<SpatialDatabaseNode*> children;
    Array<StageObject*> objects;
    int32_t depth = 0;
    int32_t bucketIndex = 0;
    bool isBucket = false;
    // Buckets only: 0 for grid A, 1 for grid B.
    int32_t grid = 0;
};

// Actor facts the index files by; the actor layer installs them. Without them actors count as moving
// non-projectiles with their own bounds radius, and no emitter keeps its particles in local space.
struct SpatialDatabaseHooks
{
    uint32_t (*getActorFlags)(const StageObject* actor) = nullptr;
    // The radius a FRIEND_OR_FOE actor is filed by.
    float (*getActorAlternativeRadius)(const StageObject* actor) = nullptr;
    bool (*emitsInLocalSpace)(const StageObject* emitter) = nullptr;
};
void SpatialDatabase_SetHooks(const SpatialDatabaseHooks* hooks);
const SpatialDatabaseHooks& SpatialDatabase_GetHooks();

class SpatialDatabase
{
  public:
    virtual ~SpatialDatabase() = default;

    virtual void Init(Stage* stage) = 0;
    virtual void Clear() = 0;
    virtual bool IsValid() const { return true; }
    virtual void Insert(StageObject* object) = 0;
    // After the object's bounds changed.
    virtual void Update(StageObject* object) = 0;
    virtual void Remove(StageObject* object) = 0;
    virtual void QuerySphere(SpatialQuery* query, const Vector3& centre, float radius) = 0;
    virtual void QueryBox(SpatialQuery* query, const Vector3& centre, const Vector3& size) = 0;
    virtual void QueryFrustum(SpatialQuery* query, SOCamera* camera) = 0;
    // Candidates near the segment; the caller makes the exact test.
    virtual void QuerySegment(SpatialQuery* query, const Vector3& start, const Vector3& end,
                              float radius) = 0;

    // The production index or the reference list, built and bound to the stage.
    static SpatialDatabase* Create(Stage* stage, bool reference);
    // The index a stage keeps in its spatial-database slot.
    static SpatialDatabase* Of(const Stage* stage);

    // What the stage services do with the stage's slot: create it (replacing one there), destroy it, and
    // file an object (insert or update) or take it out.
    static void CreateForStage(Stage* stage, bool reference);
    static void DestroyForStage(Stage* stage);
    static void FileObject(Stage* stage, StageObject* object);
    static void UnfileObject(Stage* stage, StageObject* object);
};

class SpatialDatabaseImplementation : public SpatialDatabase
{
  public:
    static constexpr float kCellSize = 45.0f;
    static constexpr float kOverflowRadius = 67.5f;
    static constexpr int kStackSize = 2048;

    SpatialDatabaseImplementation() = default;
    ~SpatialDatabaseImplementation() override;
    SpatialDatabaseImplementation(const SpatialDatabaseImplementation&) = delete;
    SpatialDatabaseImplementation& operator=(const SpatialDatabaseImplementation&) = delete;

    void Init(Stage* stage) override;
    // The index for a world of that size (what Init does with the stage's size).
    void InitWithSize(float worldWidth, float worldHeight);
    void Clear() override;
    void Insert(StageObject* object) override;
    void Update(StageObject* object) override;
    void Remove(StageObject* object) override;
    void QuerySphere(SpatialQuery* query, const Vector3& centre, float radius) override;
    void QueryBox(SpatialQuery* query, const Vector3& centre, const Vector3& size) override;
    void QueryFrustum(SpatialQuery* query, SOCamera* camera) override;
    void QuerySegment(SpatialQuery* query, const Vector3& start, const Vector3& end, float radius) override;

    SpatialDatabaseNode* GetTreeRoot(uint32_t kind) const
    {
        return kind < SO_KIND_COUNT ? roots[kind] : nullptr;
    }
    int GetGridColumns() const { return columns; }
    int GetGridRows() const { return rows; }
    // Grid 0 is A (moving actors, local-space emitters), 1 is B (projectiles); the last bucket overflows.
    SpatialDatabaseNode* GetBucket(int grid, int index) const;

  private:
    struct QueryShape
    {
        Vector3 boxMin;
        Vector3 boxMax;
        Vector3 centre;
        float radius = 0.0f;
        bool sphere = false;
    };

    // -1 for the trees, else the grid (0 A, 1 B) the object is filed in.
    int ChooseGrid(const StageObject* object) const;
    int ComputeBucket(const StageObject* object, int grid) const;
    void InsertIntoGrid(StageObject* object, int grid);
    void InsertIntoTree(StageObject* object);
    SpatialDatabaseNode* FindLeaf(SpatialDatabaseNode* node, const StageObject* object, bool inserting);
    void Search(SpatialQuery* query, const QueryShape& shape);
    void WalkTree(SpatialQuery* query, const QueryShape& shape, SpatialDatabaseNode* start);

    SpatialDatabaseNode* roots[SO_KIND_COUNT] = {};
    int32_t columns = 0;
    int32_t rows = 0;
    float cellWidth = kCellSize;
    float cellHeight = kCellSize;
    float overflowRadius = kOverflowRadius;
    Array<SpatialDatabaseNode*> gridA;
    Array<SpatialDatabaseNode*> gridB;
};

class SpatialDatabaseReferenceImplementation : public SpatialDatabase
{
  public:
    void Init(Stage* stage) override;
    void Clear() override {}
    void Insert(StageObject* object) override;
    void Update(StageObject* object) override { (void)object; }
    void Remove(StageObject* object) override;
    void QuerySphere(SpatialQuery* query, const Vector3& centre, float radius) override;
    void QueryBox(SpatialQuery* query, const Vector3& centre, const Vector3& size) override;
    void QueryFrustum(SpatialQuery* query, SOCamera* camera) override;
    void QuerySegment(SpatialQuery* query, const Vector3& start, const Vector3& end, float radius) override;

    int GetNumberOfObjects() const { return objects.Count(); }

  private:
    void QueryBoxBounds(SpatialQuery* query, const Vector3& boxMin, const Vector3& boxMax);

    SpatialDatabaseEntry marker;
    Array<StageObject*> objects;
};

// The stage services' spatial-index part: the services installed at start-up derive from it (or call the
// SpatialDatabase stage helpers themselves) so that every stage keeps its objects filed.
class SpatialDatabaseStageServices : public StageServices
{
  public:
    void CreateSpatialDatabase(Stage* stage) override
    {
        SpatialDatabase::CreateForStage(stage, useReferenceDatabase);
    }
    void DestroySpatialDatabase(Stage* stage) override { SpatialDatabase::DestroyForStage(stage); }
    void FileObject(Stage* stage, StageObject* object) override
    {
        SpatialDatabase::FileObject(stage, object);
    }
    void UnfileObject(Stage* stage, StageObject* object) override
    {
        SpatialDatabase::UnfileObject(stage, object);
    }

    // The engine setting use_reference_spatial_database, read when a stage is initialised.
    bool useReferenceDatabase = false;
};
