// The spatial index of a stage: per-kind bounding-box trees, the actor grids, and the reference list.
#include "world/SpatialDatabase.h"

#include <cmath>
#include <initializer_list>

#include "world/Camera.h"
#include "world/Geometry.h"
#include "world/SOParticleEmitter.h"
#include "world/Stage.h"
#include "world/StageServices.h"
#include "cv/UnsetHook.h"

namespace
{
// Bits tested in the value from ActorFlags; a hook that supplies flags has to use the same
// positions.
const uint32_t kActorFlagStatic = 1u << 0;
const uint32_t kActorFlagProjectile = 1u << 4;
const uint32_t kActorFlagFriendOrFoe = 1u << 5;
// Compared with the depth of the leaf being split, so a leaf at depth 9 still splits and its
// children at depth 10 do not.
const int kMaxSplitDepth = 9;
// The ninth object in a leaf triggers the split.
const int kSplitCount = 9;

// Shared by the databases of all stages. ChooseGrid and ComputeBucket depend on it, so changing
// hooks while objects are filed can change where they belong.
SpatialDatabaseHooks g_hooks;

// A hook takes precedence over the stage's actor services.
uint32_t ActorFlags(const StageObject* actor)
{
    if (CV_HookSet(g_hooks.getActorFlags, "SpatialDatabaseHooks.getActorFlags"))
    {
        return g_hooks.getActorFlags(actor);
    }
    return GetStageActorServices()->GetFlags(actor);
}

bool KindAccepted(const SpatialQuery* query, const StageObject* object)
{
    uint32_t kind = object->GetKind();
    // Kinds of 32 and above are refused before the shift, which would be undefined for a 32-bit
    // value.
    return kind < 32 && (query->kindMask & (1u << kind)) != 0;
}

bool FilterAccepts(const SpatialQuery* query, StageObject* object)
{
    return query->filter == nullptr || query->filter->Accept(object);
}

// Visible-set mode tests against the main camera of the object's own stage.
bool IsInMainCameraView(StageObject* object)
{
    Stage* stage = object->GetStage();
    StageObject* camera = stage != nullptr ? stage->GetMainCamera() : nullptr;
    if (camera == nullptr || !camera->IsType(SO_KIND_CAMERA))
    {
        // An object without a stage, or on a stage without a main camera, counts as not visible.
        return false;
    }
    return static_cast<SOCamera*>(camera)->IsSphereInsideFrustum(object->bounds.center,
                                                                 object->bounds.radius);
}

// The sign of maximumResults picks the mode. A positive value fills the results array up to that
// number; zero with kindLists set collects the visible set per kind; a negative value adds
// nothing.
void AddResult(SpatialQuery* query, StageObject* object)
{
    if (query->maximumResults > 0)
    {
        // The full and kind tests come first, so the caller's filter runs just for objects that
        // could still be stored. The results array must have room for maximumResults entries.
        if (query->resultCount >= query->maximumResults || !KindAccepted(query, object) ||
            !FilterAccepts(query, object))
        {
            return;
        }
        query->results[query->resultCount++] = object;
        return;
    }
    if (query->maximumResults < 0 || query->kindLists == nullptr)
    {
        return;
    }
    // The kind is checked against SO_KIND_COUNT because it indexes kindLists below. The frustum
    // test comes last, after the filter and the enabled state. resultCount does not change in this
    // mode.
    if (object->GetKind() < SO_KIND_COUNT && KindAccepted(query, object) && FilterAccepts(query, object) &&
        object->IsEnabled() && IsInMainCameraView(object))
    {
        query->kindLists[object->GetKind()].Add(object);
    }
}

// False in visible-set mode whatever was found, so those searches run through to the end.
bool Full(const SpatialQuery* query)
{
    return query->maximumResults > 0 && query->resultCount >= query->maximumResults;
}

// Equal faces count as contained, so a box contains itself.
bool BoxContains(const Vector3& outerMin, const Vector3& outerMax, const Vector3& innerMin,
                 const Vector3& innerMax)
{
    return outerMin.x <= innerMin.x && outerMin.y <= innerMin.y && outerMin.z <= innerMin.z &&
           outerMax.x >= innerMax.x && outerMax.y >= innerMax.y && outerMax.z >= innerMax.z;
}

// Strict on each axis: boxes that merely touch do not overlap. A box without thickness still
// overlaps one that encloses it, as 5..5 does with 0..10.
bool BoxesOverlap(const Vector3& aMin, const Vector3& aMax, const Vector3& bMin, const Vector3& bMax)
{
    return aMax.x > bMin.x && bMax.x > aMin.x && aMax.y > bMin.y && bMax.y > aMin.y && aMax.z > bMin.z &&
           bMax.z > aMin.z;
}

float Volume(const Vector3& boxMin, const Vector3& boxMax)
{
    return (boxMax.x - boxMin.x) * (boxMax.y - boxMin.y) * (boxMax.z - boxMin.z);
}

// The output may be the first box itself, as in GrowBox: each corner is computed in full before it
// is written, and the second line reads maxima alone.
void Union(const Vector3& aMin, const Vector3& aMax, const Vector3& bMin, const Vector3& bMax,
           Vector3* outMin, Vector3* outMax)
{
    *outMin = V3(fminf(aMin.x, bMin.x), fminf(aMin.y, bMin.y), fminf(aMin.z, bMin.z));
    *outMax = V3(fmaxf(aMax.x, bMax.x), fmaxf(aMax.y, bMax.y), fmaxf(aMax.z, bMax.z));
}

float UnionVolume(const SpatialDatabaseNode* node, const StageObject* object)
{
    Vector3 unionMin, unionMax;
    Union(node->boxMin, node->boxMax, object->bounds.boxMin, object->bounds.boxMax, &unionMin, &unionMax);
    return Volume(unionMin, unionMax);
}

// Walks the whole subtree on each call, and FindLeaf calls it for each child that contains the
// object, so its cost grows with the size of the tree.
int CountObjects(const SpatialDatabaseNode* node)
{
    int count = node->objects.Count();
    for (const SpatialDatabaseNode* child : node->children)
    {
        count += CountObjects(child);
    }
    return count;
}

SpatialDatabaseNode* NewNode(SpatialDatabaseNode* parent, const Vector3& boxMin, const Vector3& boxMax)
{
    SpatialDatabaseNode* node = new SpatialDatabaseNode();
    node->parent = parent;
    node->boxMin = boxMin;
    node->boxMax = boxMax;
    // Depth counts from 0 at the root and is what later limits splitting.
    node->depth = parent != nullptr ? parent->depth + 1 : 0;
    if (parent != nullptr)
    {
        parent->children.Add(node);
    }
    return node;
}

// Frees the nodes but not the objects, whose entries are cleared so that none points at freed
// memory. The node is not taken out of its parent's child list, so callers pass roots or buckets.
void DeleteTree(SpatialDatabaseNode* node)
{
    if (node == nullptr)
    {
        return;
    }
    for (SpatialDatabaseNode* child : node->children)
    {
        DeleteTree(child);
    }
    for (StageObject* object : node->objects)
    {
        object->spatialDatabaseEntry = nullptr;
    }
    delete node;
}

// Divides a node into n x n equal children spanning its z range.
void Subdivide(SpatialDatabaseNode* node, int n)
{
    // A world 1200 wide divided by 6 gives children 200 wide, and dividing those by 2 gives 100.
    float width = (node->boxMax.x - node->boxMin.x) / (float)n;
    float height = (node->boxMax.y - node->boxMin.y) / (float)n;
    for (int row = 0; row < n; ++row)
    {
        for (int column = 0; column < n; ++column)
        {
            Vector3 childMin = V3(node->boxMin.x + width * (float)column,
                                  node->boxMin.y + height * (float)row, node->boxMin.z);
            // The far edge uses the same formula as the near edge of the next column, which leaves
            // no gap between neighbours inside one node.
            Vector3 childMax = V3(node->boxMin.x + width * (float)(column + 1),
                                  node->boxMin.y + height * (float)(row + 1), node->boxMax.z);
            NewNode(node, childMin, childMax);
        }
    }
}

// Expects the object to be in the node's list already, since the count decides what happens. Node
// boxes are not reduced when objects leave, so they may be larger than their contents.
void GrowBox(SpatialDatabaseNode* node, const StageObject* object)
{
    const Vector3& objectMin = object->bounds.boxMin;
    const Vector3& objectMax = object->bounds.boxMax;
    if (node->objects.Count() >= 2 && BoxContains(node->boxMin, node->boxMax, objectMin, objectMax))
    {
        return;
    }
    // With a single object the box becomes that object's box, replacing the prepared cell or
    // whatever a former occupant left behind.
    if (node->objects.Count() == 1)
    {
        node->boxMin = objectMin;
        node->boxMax = objectMax;
    }
    else
    {
        Union(node->boxMin, node->boxMax, objectMin, objectMax, &node->boxMin, &node->boxMax);
    }
    // Each ancestor has to cover its descendants: a search skips a whole branch when the box at
    // its top misses the shape, and would lose this object.
    for (SpatialDatabaseNode* up = node->parent; up != nullptr; up = up->parent)
    {
        Union(up->boxMin, up->boxMax, objectMin, objectMax, &up->boxMin, &up->boxMax);
    }
}

// The object is added before GrowBox, which counts it, and its entry is set so that Update and
// Remove find the node without a search.
void PutInNode(SpatialDatabaseNode* node, StageObject* object)
{
    node->objects.Add(object);
    object->spatialDatabaseEntry = node;
    GrowBox(node, object);
}

// The two objects farthest apart seed two children; the rest go where the box grows less.
void Split(SpatialDatabaseNode* leaf)
{
    // Holds the objects while the leaf is emptied; each one is then filed again in one of the two
    // children.
    Array<StageObject*> objects = leaf->objects;
    leaf->objects.Empty();
    int first = 0;
    int second = 1;
    float best = -1.0f;
    // Compares each pair once, 36 pairs for nine objects. Starting best below zero lets even
    // objects at the same position be chosen as seeds.
    for (int i = 0; i < objects.Count(); ++i)
    {
        for (int j = i + 1; j < objects.Count(); ++j)
        {
            float distance =
                V3DistanceSquared(objects[i]->transform.worldPosition, objects[j]->transform.worldPosition);
            if (distance > best)
            {
                best = distance;
                first = i;
                second = j;
            }
        }
    }
    SpatialDatabaseNode* a = new SpatialDatabaseNode();
    SpatialDatabaseNode* b = new SpatialDatabaseNode();
    // The parent is set before any object goes in, because GrowBox climbs through it. The nodes
    // join the leaf's child list at the end.
    a->parent = b->parent = leaf;
    a->depth = b->depth = leaf->depth + 1;
    PutInNode(a, objects[first]);
    PutInNode(b, objects[second]);
    for (int i = 0; i < objects.Count(); ++i)
    {
        if (i == first || i == second)
        {
            continue;
        }
        StageObject* object = objects[i];
        // Growth is the volume added by taking the object in. With equal y and z extents of 1, a
        // box at x 0..2 grows by 2 for an object at 3..4, while one at 10..12 grows by 7, so the
        // first takes it. A tie goes to b. The boxes grow as objects arrive, so list order affects
        // the outcome.
        float growthA = UnionVolume(a, object) - Volume(a->boxMin, a->boxMax);
        float growthB = UnionVolume(b, object) - Volume(b->boxMin, b->boxMax);
        PutInNode(growthA < growthB ? a : b, object);
    }
    leaf->children.Add(a);
    leaf->children.Add(b);
}

// A grid coordinate of a position, clamped to 0..count - 1 before it becomes an integer.
int GridIndex(float position, float cellSize, int count)
{
    float cell = position / cellSize;
    // Written as a negation so that a NaN also ends in cell 0. With cells of 100, position 250
    // gives 2 and -30 gives 0.
    if (!(cell >= 0.0f))
    {
        return 0;
    }
    // Limiting the value as a float matters because converting one that is out of range to int is
    // undefined.
    if (cell >= (float)(count - 1))
    {
        return count - 1;
    }
    return (int)cell;
}

// trunc(position / cell) + offset, clamped to the grid.
int GridRangeIndex(float position, float cellSize, int offset, int count)
{
    float cell = position / cellSize;
    // The limits of -2 and count + 2 keep the conversion defined, NaN included, and leave room for
    // the offset. With cells of 100 and a count of 10, position 250 and offset -1 give 1, while
    // position 5000 and offset 1 give 13, which becomes 9.
    if (!(cell > -2.0f))
    {
        cell = -2.0f;
    }
    else if (cell > (float)count + 2.0f)
    {
        cell = (float)count + 2.0f;
    }
    int index = (int)cell + offset;
    return index < 0 ? 0 : (index > count - 1 ? count - 1 : index);
}

bool ShapeAccepts(const StageObject* object, const Vector3& boxMin, const Vector3& boxMax,
                  const Vector3& centre, float radius, bool sphere)
{
    if (sphere)
    {
        // Tests against the object's bounding sphere, not its box. Comparing squares saves the
        // root, and spheres that just touch are refused.
        float reach = object->bounds.radius + radius;
        return V3DistanceSquared(object->bounds.center, centre) < reach * reach;
    }
    return BoxesOverlap(object->bounds.boxMin, object->bounds.boxMax, boxMin, boxMax);
}
} // namespace

// The hooks are copied, so the caller's structure need not outlive the call; null restores the
// defaults.
void SpatialDatabase_SetHooks(const SpatialDatabaseHooks* hooks)
{
    g_hooks = hooks != nullptr ? *hooks : SpatialDatabaseHooks();
}

const SpatialDatabaseHooks& SpatialDatabase_GetHooks()
{
    return g_hooks;
}

// The caller owns the result. Init has already run, so the database is ready for objects.
SpatialDatabase* SpatialDatabase::Create(Stage* stage, bool reference)
{
    SpatialDatabase* database = nullptr;
    if (reference)
    {
        database = new SpatialDatabaseReferenceImplementation();
    }
    else
    {
        database = new SpatialDatabaseImplementation();
    }
    database->Init(stage);
    return database;
}

SpatialDatabase* SpatialDatabase::Of(const Stage* stage)
{
    // The cast is unchecked: the stage's field must hold null or a SpatialDatabase.
    return stage != nullptr ? static_cast<SpatialDatabase*>(stage->spatialDatabase) : nullptr;
}

void SpatialDatabase::CreateForStage(Stage* stage, bool reference)
{
    if (stage == nullptr)
    {
        return;
    }
    // Any earlier database is destroyed first. Objects filed there are not carried over and have
    // to be filed again.
    DestroyForStage(stage);
    stage->spatialDatabase = Create(stage, reference);
}

void SpatialDatabase::DestroyForStage(Stage* stage)
{
    SpatialDatabase* database = Of(stage);
    if (database == nullptr)
    {
        return;
    }
    database->Clear();
    delete database;
    // With the pointer cleared, Of reports no database, so filing, unfiling or a second destroy
    // returns quietly.
    stage->spatialDatabase = nullptr;
}

// Choosing by the object's own state keeps it from being inserted twice, which would leave it
// listed in two places.
void SpatialDatabase::FileObject(Stage* stage, StageObject* object)
{
    SpatialDatabase* database = Of(stage);
    if (database == nullptr || object == nullptr)
    {
        return;
    }
    if (object->IsInSpatialDatabase())
    {
        database->Update(object);
    }
    else
    {
        database->Insert(object);
    }
}

void SpatialDatabase::UnfileObject(Stage* stage, StageObject* object)
{
    SpatialDatabase* database = Of(stage);
    if (database != nullptr && object != nullptr)
    {
        database->Remove(object);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Production index.

SpatialDatabaseImplementation::~SpatialDatabaseImplementation()
{
    // Does nothing after DestroyForStage, which has already cleared the database: the roots are
    // null and the bucket lists empty.
    Clear();
}

void SpatialDatabaseImplementation::Init(Stage* stage)
{
    // Without a stage the size is zero, which leaves no grid cells and just the overflow bucket in
    // each grid.
    float worldWidth = stage != nullptr ? (float)stage->GetWorldWidth() : 0.0f;
    float worldHeight = stage != nullptr ? (float)stage->GetWorldHeight() : 0.0f;
    InitWithSize(worldWidth, worldHeight);
}

void SpatialDatabaseImplementation::InitWithSize(float worldWidth, float worldHeight)
{
    // Allows a second initialisation: the old nodes are freed and the objects in them marked as
    // not filed.
    Clear();
    for (uint32_t kind = 0; kind < SO_KIND_COUNT; ++kind)
    {
        // The z range of -1..1 is a starting value; GrowBox extends the root when an object
        // reaches beyond it.
        SpatialDatabaseNode* root = NewNode(nullptr, V3(0, 0, -1), V3(worldWidth, worldHeight, 1));
        // Each kind gets 36 children of 4 leaves each, 144 leaves at depth 2, before any object
        // arrives.
        Subdivide(root, 6);
        for (SpatialDatabaseNode* child : root->children)
        {
            Subdivide(child, 2);
        }
        roots[kind] = root;
    }
    // Rounding up gives a partly covered edge its own cells: a width of 1000 with cells of 300
    // makes 4 columns. One bucket is added beyond the cells as overflow, so a 4 x 3 grid has 13
    // buckets and index 12 is the overflow.
    columns = (int)ceilf(worldWidth / cellWidth);
    rows = (int)ceilf(worldHeight / cellHeight);
    columns = columns > 0 ? columns : 0;
    rows = rows > 0 ? rows : 0;
    // A stage is at most 4096 x 4096 cells; no grid needs more buckets than that many cells' worth.
    int buckets = columns * rows + 1;
    for (int grid = 0; grid < 2; ++grid)
    {
        Array<SpatialDatabaseNode*>& list = grid == 0 ? gridA : gridB;
        list.SetCapacity(buckets);
        for (int i = 0; i < buckets; ++i)
        {
            SpatialDatabaseNode* bucket = new SpatialDatabaseNode();
            // Update reads these three fields to tell a bucket from a tree node, to find its grid,
            // and to see whether the object has changed cell.
            bucket->isBucket = true;
            bucket->bucketIndex = i;
            bucket->grid = grid;
            list.Add(bucket);
        }
    }
}

void SpatialDatabaseImplementation::Clear()
{
    // Iterates by reference so that the stored pointers become null; a second Clear then has
    // nothing to free.
    for (SpatialDatabaseNode*& root : roots)
    {
        DeleteTree(root);
        root = nullptr;
    }
    for (Array<SpatialDatabaseNode*>* list : {&gridA, &gridB})
    {
        for (SpatialDatabaseNode* bucket : *list)
        {
            DeleteTree(bucket);
        }
        list->Free();
    }
    // Zero dimensions make Search leave out the grids, whose buckets no longer exist.
    columns = 0;
    rows = 0;
}

SpatialDatabaseNode* SpatialDatabaseImplementation::GetBucket(int grid, int index) const
{
    const Array<SpatialDatabaseNode*>& list = grid == 0 ? gridA : gridB;
    return index >= 0 && index < list.Count() ? list[index] : nullptr;
}

// Returns 0 for gridA, 1 for gridB and -1 for the trees. Non-static actors go to the grids,
// projectiles to gridB and the others to gridA. The static bit is tested first, so a static
// projectile goes to a tree.
int SpatialDatabaseImplementation::ChooseGrid(const StageObject* object) const
{
    if (object->IsType(SO_KIND_ACTOR))
    {
        uint32_t flags = ActorFlags(object);
        if ((flags & kActorFlagStatic) != 0)
        {
            return -1;
        }
        return (flags & kActorFlagProjectile) != 0 ? 1 : 0;
    }
    if (object->IsType(SO_KIND_PARTICLE_EMITTER))
    {
        // Without a hook the world's own emitter class answers.
        const SOParticleEmitter* emitter = dynamic_cast<const SOParticleEmitter*>(object);
        bool local = g_hooks.emitsInLocalSpace != nullptr
                         ? g_hooks.emitsInLocalSpace(object)
                         : emitter != nullptr && emitter->GetCore().local_space;
        // Emitters that work in local space share gridA with the actors; other emitters fall
        // through to the trees.
        if (local)
        {
            return 0;
        }
    }
    return -1;
}

int SpatialDatabaseImplementation::ComputeBucket(const StageObject* object, int grid) const
{
    float radius = object->bounds.radius;
    // The alternative radius affects just the overflow decision below; the cell still follows the
    // centre of the bounds.
    if (object->IsType(SO_KIND_ACTOR) && (ActorFlags(object) & kActorFlagFriendOrFoe) != 0 &&
        CV_HookSet(g_hooks.getActorAlternativeRadius, "SpatialDatabaseHooks.getActorAlternativeRadius"))
    {
        radius = g_hooks.getActorAlternativeRadius(object);
    }
    int overflow = columns * rows;
    // Searches look one cell beyond the shape, so a large object filed by its centre could be
    // missed; in gridA it goes to the overflow bucket instead. Projectiles in gridB keep their
    // cell whatever their radius.
    if ((radius > overflowRadius && grid == 0) || columns <= 0 || rows <= 0)
    {
        return overflow;
    }
    int column = GridIndex(object->bounds.center.x, cellWidth, columns);
    int row = GridIndex(object->bounds.center.y, cellHeight, rows);
    // Row by row: column 3 of row 2 in a grid of 10 columns is bucket 23. Search uses the same
    // formula.
    return column + row * columns;
}

void SpatialDatabaseImplementation::InsertIntoGrid(StageObject* object, int grid)
{
    Array<SpatialDatabaseNode*>& list = grid == 0 ? gridA : gridB;
    int index = ComputeBucket(object, grid);
    if (index < 0 || index >= list.Count())
    {
        return;
    }
    SpatialDatabaseNode* bucket = list[index];
    bucket->objects.Add(object);
    bucket->bucketIndex = index;
    object->spatialDatabaseEntry = bucket;
}

// Descends from the given node to one without children, preferring a child that contains the
// object and otherwise the one that costs least extra volume. With inserting false the tree is
// left unchanged, which lets Update ask where an object belongs.
SpatialDatabaseNode* SpatialDatabaseImplementation::FindLeaf(SpatialDatabaseNode* node,
                                                             const StageObject* object, bool inserting)
{
    const Vector3& objectMin = object->bounds.boxMin;
    const Vector3& objectMax = object->bounds.boxMax;
    float objectVolume = Volume(objectMin, objectMax);
    while (node->children.Count() > 0)
    {
        SpatialDatabaseNode* containing = nullptr;
        int fewest = 0;
        for (SpatialDatabaseNode* child : node->children)
        {
            if (!BoxContains(child->boxMin, child->boxMax, objectMin, objectMax))
            {
                continue;
            }
            int count = CountObjects(child);
            // Boxes may overlap, so several children can contain the object; the one with the
            // fewest objects keeps the tree balanced, and the first wins a tie.
            if (containing == nullptr || count < fewest)
            {
                containing = child;
                fewest = count;
            }
        }
        SpatialDatabaseNode* chosen = containing;
        float cost = 0.0f;
        if (chosen == nullptr)
        {
            for (SpatialDatabaseNode* child : node->children)
            {
                // Empty space the union would enclose: a child of volume 8, an object of 1 and a
                // union of 12 cost 3. Overlapping boxes can make it negative.
                float childCost =
                    UnionVolume(child, object) - Volume(child->boxMin, child->boxMax) - objectVolume;
                if (chosen == nullptr || childCost < cost)
                {
                    chosen = child;
                    cost = childCost;
                }
            }
        }
        // In the example above, 3 is more than the object's volume of 1, so a new child is made.
        // The limit of 4 means a node prepared with four children accepts a fifth and then no
        // more, while the root with its 36 takes none. The new node is returned empty for
        // PutInNode to fill.
        if (inserting && node->children.Count() <= 4 && (containing != nullptr || cost > objectVolume))
        {
            // A small node takes a new child of the object's own instead.
            return NewNode(node, objectMin, objectMax);
        }
        node = chosen;
    }
    return node;
}

void SpatialDatabaseImplementation::InsertIntoTree(StageObject* object)
{
    uint32_t kind = object->GetKind();
    // Such an object stays unfiled, with its entry left as it was.
    if (kind >= SO_KIND_COUNT || roots[kind] == nullptr)
    {
        return;
    }
    SpatialDatabaseNode* leaf = FindLeaf(roots[kind], object, true);
    PutInNode(leaf, object);
    // Checked after the object is in, so Split redistributes it together with the others.
    if (leaf->objects.Count() >= kSplitCount && leaf->depth <= kMaxSplitDepth)
    {
        Split(leaf);
    }
}

void SpatialDatabaseImplementation::Insert(StageObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    // The kind of index is chosen anew at each insertion, from the object's type and current
    // flags.
    int grid = ChooseGrid(object);
    if (grid >= 0)
    {
        InsertIntoGrid(object, grid);
    }
    else
    {
        InsertIntoTree(object);
    }
}

void SpatialDatabaseImplementation::Update(StageObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    // The entry is either a bucket or a tree node; both are the same type, told apart by isBucket.
    SpatialDatabaseNode* node = static_cast<SpatialDatabaseNode*>(object->spatialDatabaseEntry);
    if (node == nullptr)
    {
        Insert(object);
        return;
    }
    if (node->isBucket)
    {
        // Uses the grid the object is already in rather than ChooseGrid, so changed flags do not
        // move it to the other grid until it is removed and inserted again.
        int index = ComputeBucket(object, node->grid);
        // Movement within one cell ends here, without touching any list.
        if (index == node->bucketIndex)
        {
            return;
        }
        Array<SpatialDatabaseNode*>& list = node->grid == 0 ? gridA : gridB;
        if (index < 0 || index >= list.Count())
        {
            return;
        }
        // Remove finds the old bucket through the object's entry, so it has to run before the
        // entry is set to the new one.
        Remove(object);
        SpatialDatabaseNode* bucket = list[index];
        bucket->objects.Add(object);
        object->spatialDatabaseEntry = bucket;
        return;
    }
    uint32_t kind = object->GetKind();
    if (kind >= SO_KIND_COUNT || roots[kind] == nullptr)
    {
        return;
    }
    SpatialDatabaseNode* leaf = FindLeaf(roots[kind], object, false);
    if (leaf == node)
    {
        // The object stays, but its box may have moved, so the node and its ancestors must be
        // widened to keep it findable.
        GrowBox(node, object);
        return;
    }
    // Insert searches again with inserting set, so the object may get a new node instead of the
    // leaf found above.
    Remove(object);
    Insert(object);
}

// Safe to call for an object that is not filed. Emptied tree nodes stay in place with their boxes
// and can be filled again.
void SpatialDatabaseImplementation::Remove(StageObject* object)
{
    if (object == nullptr || object->spatialDatabaseEntry == nullptr)
    {
        return;
    }
    SpatialDatabaseNode* node = static_cast<SpatialDatabaseNode*>(object->spatialDatabaseEntry);
    int index = node->objects.IndexOf(object);
    if (index >= 0)
    {
        if (node->isBucket)
        {
            // The bucket's order does not matter: the last object takes the place.
            node->objects[index] = node->objects[node->objects.Count() - 1];
            // Lowers the count directly, so the bucket keeps its storage. When the object is the
            // last one it is copied onto itself and then dropped.
            node->objects.count -= 1;
        }
        else
        {
            node->objects.RemoveAt(index);
        }
    }
    // Marks the object as unfiled, so the next FileObject inserts it.
    object->spatialDatabaseEntry = nullptr;
}

// Visits one subtree with a stack of its own. The start node is not tested against the shape, as
// callers have done that. Results already in the query are kept, which lets Search and nested
// calls add to the same list.
void SpatialDatabaseImplementation::WalkTree(SpatialQuery* query, const QueryShape& shape,
                                             SpatialDatabaseNode* start)
{
    SpatialDatabaseNode* stack[kStackSize];
    int top = 0;
    stack[top++] = start;
    while (top > 0 && !Full(query))
    {
        SpatialDatabaseNode* node = stack[--top];
        for (StageObject* object : node->objects)
        {
            if (ShapeAccepts(object, shape.boxMin, shape.boxMax, shape.centre, shape.radius, shape.sphere))
            {
                AddResult(query, object);
            }
        }
        for (SpatialDatabaseNode* child : node->children)
        {
            // A child that misses the shape's box is dropped with everything below it, which
            // relies on GrowBox keeping ancestors large enough.
            if (!BoxesOverlap(child->boxMin, child->boxMax, shape.boxMin, shape.boxMax))
            {
                continue;
            }
            if (top < kStackSize)
            {
                stack[top++] = child;
            }
            else
            {
                WalkTree(query, shape, child); // a very deep or wide tree walks on in a nested frame
            }
        }
    }
}

// Works through the trees first and then the grids. Trees test each object against the shape,
// while grid cells yield all their objects as candidates, so callers that need exact hits test
// again.
void SpatialDatabaseImplementation::Search(SpatialQuery* query, const QueryShape& shape)
{
    query->resultCount = 0;
    // Roots are pushed in kind order and taken from the top, as one stack.
    SpatialDatabaseNode* stack[kStackSize];
    int top = 0;
    for (uint32_t kind = 0; kind < SO_KIND_COUNT; ++kind)
    {
        // One tree per kind, so unwanted kinds cost nothing. The push is unchecked and relies on
        // kStackSize being at least SO_KIND_COUNT. The highest kind is visited first and so gets
        // the first places when maximumResults is small.
        if ((query->kindMask & (1u << kind)) != 0 && roots[kind] != nullptr)
        {
            stack[top++] = roots[kind];
        }
    }
    while (top > 0 && !Full(query))
    {
        SpatialDatabaseNode* node = stack[--top];
        for (StageObject* object : node->objects)
        {
            if (ShapeAccepts(object, shape.boxMin, shape.boxMax, shape.centre, shape.radius, shape.sphere))
            {
                AddResult(query, object);
            }
        }
        for (SpatialDatabaseNode* child : node->children)
        {
            if (!BoxesOverlap(child->boxMin, child->boxMax, shape.boxMin, shape.boxMax))
            {
                continue;
            }
            if (top < kStackSize)
            {
                stack[top++] = child;
            }
            else
            {
                WalkTree(query, shape, child);
            }
        }
    }
    // A mask with bit 0 alone ends after the trees. Without cells there is no range to compute
    // either.
    if (query->kindMask == 1 || columns <= 0 || rows <= 0)
    {
        return;
    }
    // Cells hold objects by their centres, so one extra cell on each side picks up neighbours that
    // reach into the shape. With cells of 100, a shape from x 250 to 420 covers columns 1 to 5.
    int firstColumn = GridRangeIndex(shape.boxMin.x, cellWidth, -1, columns);
    int lastColumn = GridRangeIndex(shape.boxMax.x, cellWidth, 1, columns);
    int firstRow = GridRangeIndex(shape.boxMin.y, cellHeight, -1, rows);
    int lastRow = GridRangeIndex(shape.boxMax.y, cellHeight, 1, rows);
    // Projectiles live in gridB, which is read just when the query asks for them.
    for (int grid = 0; grid < (query->includeProjectiles ? 2 : 1); ++grid)
    {
        const Array<SpatialDatabaseNode*>& list = grid == 0 ? gridA : gridB;
        for (int row = firstRow; row <= lastRow; ++row)
        {
            for (int column = firstColumn; column <= lastColumn; ++column)
            {
                for (StageObject* object : list[column + row * columns]->objects)
                {
                    // No early exit is needed when the query is full, as AddResult then ignores
                    // further objects.
                    AddResult(query, object);
                }
            }
        }
    }
    // Overflow objects can be anywhere in the world, so unlike those in the cells they are tested
    // against the shape.
    for (StageObject* object : gridA[columns * rows]->objects)
    {
        if (ShapeAccepts(object, shape.boxMin, shape.boxMax, shape.centre, shape.radius, shape.sphere))
        {
            AddResult(query, object);
        }
    }
}

// The enclosing box steers the descent and the range of cells; the sphere itself is used in the
// test of single objects.
void SpatialDatabaseImplementation::QuerySphere(SpatialQuery* query, const Vector3& centre, float radius)
{
    QueryShape shape;
    shape.boxMin = V3(centre.x - radius, centre.y - radius, centre.z - radius);
    shape.boxMax = V3(centre.x + radius, centre.y + radius, centre.z + radius);
    shape.centre = centre;
    shape.radius = radius;
    shape.sphere = true;
    Search(query, shape);
}

void SpatialDatabaseImplementation::QueryBox(SpatialQuery* query, const Vector3& centre, const Vector3& size)
{
    QueryShape shape;
    // Size is the full extent: 10 reaches 5 to each side of the centre.
    Vector3 half = V3Scale(size, 0.5f);
    shape.boxMin = V3Sub(centre, half);
    shape.boxMax = V3Add(centre, half);
    shape.centre = centre;
    Search(query, shape);
}

void SpatialDatabaseImplementation::QueryFrustum(SpatialQuery* query, SOCamera* camera)
{
    if (camera == nullptr)
    {
        // Resets the count so that results of an earlier query are not taken for this one's.
        query->resultCount = 0;
        return;
    }
    // The search uses the box around the frustum, which also takes in objects outside the view. In
    // visible-set mode AddResult narrows this with the stage's main camera, not with the camera
    // passed here; in array mode the box decides.
    GeometryBox bounds = camera->GetFrustumBounds();
    QueryShape shape;
    shape.boxMin = bounds.minimum;
    shape.boxMax = bounds.maximum;
    shape.centre = V3Scale(V3Add(bounds.minimum, bounds.maximum), 0.5f);
    Search(query, shape);
}

// Searches a cube around the midpoint, not the line itself. From (0, 0, 0) to (30, 40, 0) with
// radius 5, the length is 50 and half is 30, so the box runs from (-15, -10, -30) to (45, 50, 30).
// Callers that need real hits test the segment themselves.
void SpatialDatabaseImplementation::QuerySegment(SpatialQuery* query, const Vector3& start,
                                                 const Vector3& end, float radius)
{
    QueryShape shape;
    shape.centre = V3Scale(V3Add(start, end), 0.5f);
    float half = V3Length(V3Sub(end, start)) * 0.5f + radius;
    shape.boxMin = V3(shape.centre.x - half, shape.centre.y - half, shape.centre.z - half);
    shape.boxMax = V3(shape.centre.x + half, shape.centre.y + half, shape.centre.z + half);
    Search(query, shape);
}

// ---------------------------------------------------------------------------------------------------------
// Reference list.

void SpatialDatabaseReferenceImplementation::Init(Stage* stage)
{
    (void)stage;
    objects.shrinkOnRemove = false;
}

void SpatialDatabaseReferenceImplementation::Insert(StageObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    // Does not look for an existing entry; FileObject prevents duplicates by checking the object
    // first.
    objects.Add(object);
    // The address serves as a non-null mark that the object is filed. It is not a node and must
    // not be read as one.
    object->spatialDatabaseEntry = &marker;
}

void SpatialDatabaseReferenceImplementation::Remove(StageObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    int index = objects.IndexOf(object);
    if (index >= 0)
    {
        objects.RemoveAt(index);
    }
    // Cleared even if the object was not in the list.
    object->spatialDatabaseEntry = nullptr;
}

void SpatialDatabaseReferenceImplementation::QuerySphere(SpatialQuery* query, const Vector3& centre,
                                                         float radius)
{
    query->resultCount = 0;
    // Handles the array mode alone; a visible-set query gets nothing from this method.
    if (query->maximumResults <= 0)
    {
        return;
    }
    for (StageObject* object : objects)
    {
        if (query->resultCount >= query->maximumResults)
        {
            return;
        }
        if (!KindAccepted(query, object) || !FilterAccepts(query, object))
        {
            continue;
        }
        // The sphere reaches into the object's box.
        const float c[3] = {centre.x, centre.y, centre.z};
        const float lo[3] = {object->bounds.boxMin.x, object->bounds.boxMin.y, object->bounds.boxMin.z};
        const float hi[3] = {object->bounds.boxMax.x, object->bounds.boxMax.y, object->bounds.boxMax.z};
        // Subtracts the squared distance to the box axis by axis. With radius 5 and a box
        // beginning 3 away in x and 4 in y, 25 - 9 - 16 leaves 0, which is a touch and not a hit.
        // The tree index tests the object's bounding sphere instead, so the two can differ near
        // corners.
        float remaining = radius * radius;
        for (int axis = 0; axis < 3 && remaining > 0.0f; ++axis)
        {
            float outside =
                c[axis] < lo[axis] ? lo[axis] - c[axis] : (c[axis] > hi[axis] ? c[axis] - hi[axis] : 0.0f);
            remaining -= outside * outside;
        }
        if (remaining > 0.0f)
        {
            query->results[query->resultCount++] = object;
        }
    }
}

// The common end of QueryBox and QuerySegment: a plain pass over the list in order, ending when
// the results array is full.
void SpatialDatabaseReferenceImplementation::QueryBoxBounds(SpatialQuery* query, const Vector3& boxMin,
                                                            const Vector3& boxMax)
{
    query->resultCount = 0;
    if (query->maximumResults <= 0)
    {
        return;
    }
    for (StageObject* object : objects)
    {
        if (query->resultCount >= query->maximumResults)
        {
            return;
        }
        if (KindAccepted(query, object) && FilterAccepts(query, object) &&
            BoxesOverlap(object->bounds.boxMin, object->bounds.boxMax, boxMin, boxMax))
        {
            query->results[query->resultCount++] = object;
        }
    }
}

void SpatialDatabaseReferenceImplementation::QueryBox(SpatialQuery* query, const Vector3& centre,
                                                      const Vector3& size)
{
    Vector3 half = V3Scale(size, 0.5f);
    QueryBoxBounds(query, V3Sub(centre, half), V3Add(centre, half));
}

void SpatialDatabaseReferenceImplementation::QuerySegment(SpatialQuery* query, const Vector3& start,
                                                          const Vector3& end, float radius)
{
    Vector3 centre = V3Scale(V3Add(start, end), 0.5f);
    // Builds the same cube as the tree index, so both answer for the same volume.
    float half = V3Length(V3Sub(end, start)) * 0.5f + radius;
    QueryBoxBounds(query, V3(centre.x - half, centre.y - half, centre.z - half),
                   V3(centre.x + half, centre.y + half, centre.z + half));
}

// Does not read the object list: it goes through the current stage's objects kind by kind and
// tests them against the camera passed in. It fills kindLists whatever maximumResults says, and
// resultCount stays 0.
void SpatialDatabaseReferenceImplementation::QueryFrustum(SpatialQuery* query, SOCamera* camera)
{
    query->resultCount = 0;
    Stage* stage = GetCurrentStage();
    if (stage == nullptr || camera == nullptr || query->kindLists == nullptr)
    {
        return;
    }
    for (uint32_t kind = 0; kind < SO_KIND_COUNT; ++kind)
    {
        int count = stage->GetNumberOfObjectsOfKind(kind);
        for (int i = 0; i < count; ++i)
        {
            StageObject* object = stage->GetObjectOfKind(kind, i);
            // The same conditions as in AddResult's visible-set mode, apart from the camera used.
            if (object != nullptr && KindAccepted(query, object) && FilterAccepts(query, object) &&
                object->IsEnabled() &&
                camera->IsSphereInsideFrustum(object->bounds.center, object->bounds.radius))
            {
                query->kindLists[kind].Add(object);
            }
        }
    }
}
