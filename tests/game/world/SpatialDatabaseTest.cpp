/*
 * Checks where the spatial index files an object and which queries return it again. The first
 * fixture installs hooks that read facts from the test objects, sizes the index to 600 x 600 and
 * offers helpers that create objects and run sphere queries. A test sets the facts, then inserts,
 * because filing reads them; the node or bucket chosen is then found in the object's
 * spatialDatabaseEntry. Later tests put the same scene into a plain list as a reference and
 * compare the answers. The last fixture drives a whole Stage, once with the index and once with
 * the reference.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "world/Camera.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace
{
// The bits that the index looks for in the value returned by the actor flags hook.
const uint32_t kStatic = 1u << 0;
const uint32_t kProjectile = 1u << 4;
const uint32_t kFriendOrFoe = 1u << 5;

// A free-standing object of any kind with actor facts the hooks read back.
class SpatialTestObject : public StageObject
{
  public:
    // The base class leaves the kind to be assigned, and it has to be set before the object is
    // inserted because it selects the tree or grid.
    explicit SpatialTestObject(uint32_t objectKind) { kind = objectKind; }
    uint32_t flags = 0;
    float alternativeRadius = 0.0f;
    bool localSpace = false;
};

// The three hooks downcast without a check, so an object filed while they are installed must be a
// SpatialTestObject. Make and MakeLight create exactly that type.
uint32_t TestFlags(const StageObject* object)
{
    return static_cast<const SpatialTestObject*>(object)->flags;
}
float TestAlternativeRadius(const StageObject* object)
{
    return static_cast<const SpatialTestObject*>(object)->alternativeRadius;
}
bool TestLocalSpace(const StageObject* object)
{
    return static_cast<const SpatialTestObject*>(object)->localSpace;
}

// Bounds as a sphere and the box around it; the world position is the centre.
void Place(StageObject* object, float x, float y, float radius, float z = 0.0f)
{
    // Position and bounds are written directly, with no stage to derive one from the other. An
    // object that is already filed stays in its old node until the test calls Update.
    object->transform.position = V3(x, y, z);
    object->transform.worldPosition = V3(x, y, z);
    object->bounds.center = V3(x, y, z);
    object->bounds.radius = radius;
    object->bounds.boxMin = V3(x - radius, y - radius, z - radius);
    object->bounds.boxMax = V3(x + radius, y + radius, z + radius);
}

// A flat light: its box fits the trees' z range of -1..1, so the tree boxes can contain it.
void PlaceFlat(StageObject* object, float x, float y)
{
    Place(object, x, y, 2.0f);
    // Only the box is flattened; the bounding sphere keeps radius 2. A light at x 90 therefore
    // spans 88..92 in x and -0.5..0.5 in z.
    object->bounds.boxMin.z = -0.5f;
    object->bounds.boxMax.z = 0.5f;
}

// Counts the node itself plus everything below it, so a leaf gives 1. Comparing two counts shows
// whether nodes were added or removed in between.
int CountNodes(const SpatialDatabaseNode* node)
{
    int count = 1;
    for (const SpatialDatabaseNode* child : node->children)
    {
        count += CountNodes(child);
    }
    return count;
}

// Records every object offered to it and accepts them all.
class RecordingFilter : public SpatialQueryFilter
{
  public:
    // Since nothing is rejected here, an object missing from the set was passed over by the search
    // before the filter was asked. That separates "not searched" from "searched and refused".
    bool Accept(StageObject* object) override
    {
        offered.insert(object);
        return true;
    }
    std::set<StageObject*> offered;
};

class SpatialDatabaseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The hooks go in before any test inserts, since filing an actor or an emitter depends on
        // their answers.
        SpatialDatabaseHooks hooks;
        hooks.getActorFlags = &TestFlags;
        hooks.getActorAlternativeRadius = &TestAlternativeRadius;
        hooks.emitsInLocalSpace = &TestLocalSpace;
        SpatialDatabase_SetHooks(&hooks);
        database.InitWithSize(600.0f, 600.0f);
    }
    void TearDown() override
    {
        // Emptied while the objects are still alive: the fixture's members are destroyed in
        // reverse order, so the objects go before the database that refers to them.
        database.Clear();
        SpatialDatabase_SetHooks(nullptr);
    }

    // Creates and places the object but does not insert it, which leaves the test room to set
    // flags first. The fixture owns the object; the raw pointer stays valid when the vector grows,
    // because only the owning pointers move.
    SpatialTestObject* Make(uint32_t kind, float x, float y, float radius)
    {
        objects.emplace_back(new SpatialTestObject(kind));
        Place(objects.back().get(), x, y, radius);
        return objects.back().get();
    }
    SpatialTestObject* MakeLight(float x, float y)
    {
        objects.emplace_back(new SpatialTestObject(SO_KIND_LIGHT));
        PlaceFlat(objects.back().get(), x, y);
        return objects.back().get();
    }

    // Runs one sphere query and returns just the hits, in the order the database delivered them.
    // With no database given it asks the fixture's index; the reference is passed in through the
    // last parameter.
    std::vector<StageObject*> Sphere(uint32_t mask, const Vector3& centre, float radius, int maximum = 64,
                                     SpatialQueryFilter* filter = nullptr, bool projectiles = false,
                                     SpatialDatabase* which = nullptr)
    {
        // At least one slot is allocated so that the result pointer is valid even for a maximum of
        // 0, while the query still receives the maximum as given.
        std::vector<StageObject*> results((size_t)(maximum > 0 ? maximum : 1));
        SpatialQuery query;
        query.kindMask = mask;
        query.filter = filter;
        query.includeProjectiles = projectiles;
        query.results = results.data();
        query.maximumResults = maximum;
        (which != nullptr ? which : &database)->QuerySphere(&query, centre, radius);
        // Cuts the buffer down to the slots the query filled, so size() is the number of hits.
        results.resize((size_t)query.resultCount);
        return results;
    }

    SpatialDatabaseImplementation database;
    std::vector<std::unique_ptr<SpatialTestObject>> objects;
};

// Compares addresses, so it finds this very object and not one with equal values.
bool Contains(const std::vector<StageObject*>& list, const StageObject* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}
} // namespace

TEST_F(SpatialDatabaseTest, InitBuildsTreesAndGrids)
{
    // Each kind has its own tree, built in full before anything is inserted.
    for (uint32_t kind = 0; kind < SO_KIND_COUNT; ++kind)
    {
        SpatialDatabaseNode* root = database.GetTreeRoot(kind);
        ASSERT_NE(root, nullptr);
        // One root over the stage, 6 x 6 children of 100 x 100 and four children of 50 x 50 under
        // each of those: 1 + 36 + 36 x 4 = 181.
        EXPECT_EQ(CountNodes(root), 1 + 36 + 144);
        EXPECT_EQ(root->children[0]->depth, 1);
        EXPECT_EQ(root->children[0]->children[0]->depth, 2);
        EXPECT_FLOAT_EQ(root->boxMin.z, -1.0f);
        EXPECT_FLOAT_EQ(root->children[35]->boxMax.x, 600.0f);
    }
    EXPECT_EQ(database.GetGridColumns(), 14); // 600 / 45 rounded up
    EXPECT_EQ(database.GetGridRows(), 14);
    // Cells use the indices 0 to 195, and index 196 is the overflow bucket for objects too large
    // for a cell. The next index is out of range and yields null.
    EXPECT_NE(database.GetBucket(0, 14 * 14), nullptr);
    EXPECT_EQ(database.GetBucket(0, 14 * 14 + 1), nullptr);
    EXPECT_NE(database.GetBucket(1, 14 * 14), nullptr);
}

TEST_F(SpatialDatabaseTest, FilingByKindAndActorFlags)
{
    // One object per row, all at (100, 200), so that only kind, flags, emitter space and radius
    // decide where it goes.
    struct Case
    {
        const char* what;
        uint32_t kind;
        uint32_t flags;
        bool localSpace;
        float radius;
        int grid; // -1 tree, 0 grid A, 1 grid B
        bool overflow;
    };
    // The rows also fix which rule wins. Static beats projectile, so an actor with both flags goes
    // to the tree. A projectile of radius 100 stays in its cell of grid B, while an ordinary actor
    // of the same radius goes to the overflow bucket of grid A.
    const Case cases[] = {
        {"moving actor", SO_KIND_ACTOR, 0, false, 10, 0, false},
        {"static actor", SO_KIND_ACTOR, kStatic, false, 10, -1, false},
        {"static projectile", SO_KIND_ACTOR, kStatic | kProjectile, false, 10, -1, false},
        {"projectile", SO_KIND_ACTOR, kProjectile, false, 10, 1, false},
        {"large projectile", SO_KIND_ACTOR, kProjectile, false, 100, 1, false},
        {"large actor", SO_KIND_ACTOR, 0, false, 100, 0, true},
        {"local-space emitter", SO_KIND_PARTICLE_EMITTER, 0, true, 10, 0, false},
        {"world-space emitter", SO_KIND_PARTICLE_EMITTER, 0, false, 10, -1, false},
        {"light", SO_KIND_LIGHT, 0, false, 10, -1, false},
    };
    for (const Case& c : cases)
    {
        SpatialTestObject* object = Make(c.kind, 100, 200, c.radius);
        // Set before Insert, because the hooks are asked while the object is being filed.
        object->flags = c.flags;
        object->localSpace = c.localSpace;
        database.Insert(object);
        ASSERT_TRUE(object->IsInSpatialDatabase()) << c.what;
        // The entry is an untyped handle on the object; for this index it points to the tree node
        // or grid bucket that holds it.
        SpatialDatabaseNode* node = static_cast<SpatialDatabaseNode*>(object->spatialDatabaseEntry);
        EXPECT_EQ(node->isBucket, c.grid >= 0) << c.what;
        if (c.grid >= 0)
        {
            EXPECT_EQ(node->grid, c.grid) << c.what;
            // The cell index is column + row x columns, here 2 + 4 x 14 = 58; the overflow bucket
            // is 196.
            int expected = c.overflow ? 14 * 14 : 2 + 4 * 14; // column trunc(100 / 45), row trunc(200 / 45)
            EXPECT_EQ(node->bucketIndex, expected) << c.what;
            EXPECT_EQ(node, database.GetBucket(c.grid, expected)) << c.what;
        }
        // Taking the object out must also clear its entry, which is what IsInSpatialDatabase
        // reports.
        database.Remove(object);
        EXPECT_FALSE(object->IsInSpatialDatabase()) << c.what;
    }
    // A friend-or-foe actor is filed by its alternative radius.
    SpatialTestObject* actor = Make(SO_KIND_ACTOR, 100, 200, 10);
    // The bounding radius of 10 alone would put this actor in a cell. The alternative radius of 80
    // is used instead and sends it to the overflow bucket.
    actor->flags = kFriendOrFoe;
    actor->alternativeRadius = 80.0f;
    database.Insert(actor);
    EXPECT_EQ(static_cast<SpatialDatabaseNode*>(actor->spatialDatabaseEntry)->bucketIndex, 14 * 14);
    // Positions outside the stage clamp to the border cells.
    SpatialTestObject* outside = Make(SO_KIND_ACTOR, -500, 9000, 10);
    database.Insert(outside);
    // x -500 becomes column 0 and y 9000 becomes row 13, the last one, giving index 182. Without
    // the clamp the index would fall outside the grid.
    EXPECT_EQ(static_cast<SpatialDatabaseNode*>(outside->spatialDatabaseEntry)->bucketIndex, 0 + 13 * 14);
}

TEST_F(SpatialDatabaseTest, KindMaskOneSearchesOnlyTheKindZeroTree)
{
    // Bit n of the mask stands for kind n, and the unknown kind is 0, so a mask of 1 is an
    // ordinary request for that kind and has no special meaning.
    SpatialTestObject* plain = Make(SO_KIND_UNKNOWN, 300, 300, 5);
    SpatialTestObject* actor = Make(SO_KIND_ACTOR, 305, 300, 5);
    database.Insert(plain);
    database.Insert(actor);
    RecordingFilter onlyZero;
    std::vector<StageObject*> found = Sphere(1u, V3(300, 300, 0), 50, 64, &onlyZero);
    EXPECT_EQ(found, std::vector<StageObject*>{plain});
    // The actor lies only 5 units from the query centre, so distance cannot be what kept it out.
    // It must not even reach the filter, as its kind bit is not set.
    EXPECT_EQ(onlyZero.offered.count(actor), 0u);

    RecordingFilter both;
    found = Sphere(1u | (1u << SO_KIND_ACTOR), V3(300, 300, 0), 50, 64, &both);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(both.offered.count(actor), 1u);
}

TEST_F(SpatialDatabaseTest, MaximumStopsACrowdedCell)
{
    // x runs from 300 to 304 and y from 300 to 303, which is column 6 and row 6 for every actor.
    // All twenty share one bucket, so the limit has to take effect in the middle of a bucket.
    for (int i = 0; i < 20; ++i)
    {
        database.Insert(Make(SO_KIND_ACTOR, 300 + (float)(i % 5), 300 + (float)(i / 5), 5));
    }
    EXPECT_EQ(Sphere(1u << SO_KIND_ACTOR, V3(300, 300, 0), 20, 5).size(), 5u);
    EXPECT_EQ(Sphere(1u << SO_KIND_ACTOR, V3(300, 300, 0), 20, 64).size(), 20u);
    // An empty cell far from the crowd.
    EXPECT_TRUE(Sphere(1u << SO_KIND_ACTOR, V3(30, 30, 0), 5, 64).empty());
}

TEST_F(SpatialDatabaseTest, GridCandidatesAndTheOverflowBucket)
{
    const uint32_t actors = 1u << SO_KIND_ACTOR;
    // Query box 290..310: columns trunc(290 / 45) - 1 = 5 to trunc(310 / 45) + 1 = 7.
    struct Case
    {
        const char* what;
        float x, y, radius;
        bool found;
    };
    // Cells hand over their actors as candidates without a distance check. The actor at 350 is 50
    // away from a query of radius 10 and is still found, because column 7 covers 315 up to 360.
    // The overflow bucket has no position to narrow it down, so its objects are tested sphere
    // against sphere.
    const Case cases[] = {
        {"in the query's cell", 300, 300, 5, true},
        {"one cell beyond, out of reach", 350, 300, 5, true}, // column 7: no geometric test
        {"two cells beyond", 360, 300, 5, false},             // column 8
        {"left neighbour cell", 226, 300, 5, true},           // column 5
        {"two cells left", 224, 300, 5, false},               // column 4
        {"overflow, spheres overlap", 400, 300, 100, true},   // distance 100 < 100 + 10
        {"overflow, spheres apart", 500, 300, 100, false},    // distance 200
    };
    for (const Case& c : cases)
    {
        SpatialTestObject* actor = Make(SO_KIND_ACTOR, c.x, c.y, c.radius);
        database.Insert(actor);
        EXPECT_EQ(Contains(Sphere(actors, V3(300, 300, 0), 10), actor), c.found) << c.what;
        // Taken out again so that each row is tested with a single actor in the index.
        database.Remove(actor);
    }
}

TEST_F(SpatialDatabaseTest, ProjectilesOnlyWhenAsked)
{
    // The flag puts the actor in grid B, which a query searches only if includeProjectiles is set.
    // The kind bit for actors is needed as well, but does not suffice.
    SpatialTestObject* projectile = Make(SO_KIND_ACTOR, 300, 300, 5);
    projectile->flags = kProjectile;
    database.Insert(projectile);
    EXPECT_TRUE(Sphere(1u << SO_KIND_ACTOR, V3(300, 300, 0), 10).empty());
    EXPECT_TRUE(Contains(Sphere(1u << SO_KIND_ACTOR, V3(300, 300, 0), 10, 64, nullptr, true), projectile));
}

TEST_F(SpatialDatabaseTest, ObjectsMovingBetweenCells)
{
    std::vector<SpatialTestObject*> crowd;
    for (int i = 0; i < 4; ++i)
    {
        // All four stand at x 100 to 103 and y 100, which is column 2, row 2, index 30.
        crowd.push_back(Make(SO_KIND_ACTOR, 100 + (float)i, 100, 5));
        database.Insert(crowd.back());
    }
    SpatialDatabaseNode* cell = database.GetBucket(0, 2 + 2 * 14);
    ASSERT_EQ(cell->objects.Count(), 4);
    // Moving inside the cell keeps the bucket.
    Place(crowd[1], 110, 120, 5);
    // 110 / 45 and 120 / 45 both truncate to 2, so the cell is the same. Update has to be called
    // even so, since Place changes the object and tells the index nothing.
    database.Update(crowd[1]);
    EXPECT_EQ(crowd[1]->spatialDatabaseEntry, cell);
    // Moving out: the last object takes the leaver's place.
    Place(crowd[1], 400, 100, 5);
    database.Update(crowd[1]);
    // 400 / 45 truncates to 8, while the row stays 2.
    SpatialDatabaseNode* target = database.GetBucket(0, 8 + 2 * 14);
    EXPECT_EQ(crowd[1]->spatialDatabaseEntry, target);
    ASSERT_EQ(cell->objects.Count(), 3);
    // The order 0, 3, 2 shows removal by swapping: the last object fills the gap and the list
    // shrinks by one. Code that walks a bucket cannot count on insertion order.
    EXPECT_EQ(cell->objects[0], crowd[0]);
    EXPECT_EQ(cell->objects[1], crowd[3]);
    EXPECT_EQ(cell->objects[2], crowd[2]);
    EXPECT_TRUE(Contains(Sphere(1u << SO_KIND_ACTOR, V3(400, 100, 0), 5), crowd[1]));
    // The second query covers columns 1 to 3, so a stale entry in the old cell would turn up here.
    EXPECT_FALSE(Contains(Sphere(1u << SO_KIND_ACTOR, V3(100, 100, 0), 5), crowd[1]));
    // Growing past the overflow radius moves it to the overflow bucket.
    Place(crowd[1], 400, 100, 70);
    // Only the radius changed, not the position, and Update still has to choose the bucket afresh.
    database.Update(crowd[1]);
    EXPECT_EQ(crowd[1]->spatialDatabaseEntry, database.GetBucket(0, 14 * 14));
}

TEST_F(SpatialDatabaseTest, TreeGrowthSplitAndStableMoves)
{
    // Follows one part of the light tree through growth, a split, small moves and removal. Each
    // stage builds on the shape the one before it left behind.
    SpatialDatabaseNode* root = database.GetTreeRoot(SO_KIND_LIGHT);
    SpatialDatabaseNode* corner = root->children[0]; // 0..100 x 0..100, four children
    ASSERT_EQ(corner->children.Count(), 4);

    // The first light under the depth-1 node gets a fifth child of its own though a child contains it.
    SpatialTestObject* first = MakeLight(90, 90);
    // This insertion comes first on purpose: it uses up the special case of the first light under
    // the corner node, so the nine lights below can go into the existing child.
    database.Insert(first);
    ASSERT_EQ(corner->children.Count(), 5);
    SpatialDatabaseNode* fifth = corner->children[4];
    EXPECT_EQ(first->spatialDatabaseEntry, fifth);
    EXPECT_EQ(fifth->depth, 2);
    // The new node takes the light's own box, 90 - 2 = 88, and not a quarter of the parent.
    EXPECT_FLOAT_EQ(fifth->boxMin.x, 88.0f);

    // Nine lights in the child 0..50 x 0..50; the ninth splits it.
    SpatialDatabaseNode* leaf = corner->children[0];
    std::vector<SpatialTestObject*> lights;
    // The lights stand at x 10 to 18, one unit apart. Eight fit in the leaf, so the check for the
    // same entry stops before the ninth.
    for (int i = 0; i < 9; ++i)
    {
        lights.push_back(MakeLight(10.0f + (float)i, 10.0f));
        database.Insert(lights.back());
        if (i < 8)
        {
            ASSERT_EQ(lights.back()->spatialDatabaseEntry, leaf) << i;
        }
    }
    ASSERT_EQ(leaf->children.Count(), 2);
    // The split moves the objects down into the two new children and leaves the old leaf as an
    // inner node.
    EXPECT_EQ(leaf->objects.Count(), 0);
    SpatialDatabaseNode* a = leaf->children[0];
    SpatialDatabaseNode* b = leaf->children[1];
    EXPECT_EQ(a->depth, 3);
    // The farthest pair (x 10 and x 18) seeds A and B; the rest go where the box grows less (equal: B).
    ASSERT_EQ(a->objects.Count(), 7);
    ASSERT_EQ(b->objects.Count(), 2);
    EXPECT_EQ(a->objects[0], lights[0]);
    EXPECT_EQ(b->objects[0], lights[8]);
    EXPECT_EQ(b->objects[1], lights[7]);
    // The split leaf keeps its grown box.
    EXPECT_FLOAT_EQ(leaf->boxMin.x, 8.0f);
    EXPECT_FLOAT_EQ(leaf->boxMax.x, 20.0f);

    // Moving a light back and forth inside its leaf never changes the shape.
    int nodes = CountNodes(root);
    // At each of these positions the light's span, at most 9..14, lies inside A's 8..18, so it can
    // stay where it is.
    for (float x : {11.5f, 11.0f, 12.0f, 11.0f})
    {
        PlaceFlat(lights[1], x, 10.0f);
        database.Update(lights[1]);
        EXPECT_EQ(lights[1]->spatialDatabaseEntry, a);
        EXPECT_EQ(CountNodes(root), nodes);
    }
    EXPECT_TRUE(Contains(Sphere(1u << SO_KIND_LIGHT, V3(11, 10, 0), 1), lights[1]));

    // Removing every light leaves every node in place with its grown box.
    Vector3 grownMin = a->boxMin;
    database.Remove(first);
    for (SpatialTestObject* light : lights)
    {
        database.Remove(light);
    }
    EXPECT_EQ(CountNodes(root), nodes);
    EXPECT_EQ(a->objects.Count(), 0);
    EXPECT_FLOAT_EQ(a->boxMin.x, grownMin.x);
    // The grown boxes still lead the search into these nodes, but there is nothing left in them to
    // return.
    EXPECT_TRUE(Sphere(1u << SO_KIND_LIGHT, V3(11, 10, 0), 100).empty());
}

TEST_F(SpatialDatabaseTest, BoxAndSegmentQueries)
{
    // The light's box spans 190..210 in x and the marker's 390..410, at equal distance from the
    // query centre at 300.
    SpatialTestObject* light = Make(SO_KIND_LIGHT, 200, 200, 10);
    SpatialTestObject* marker = Make(SO_KIND_MARKER, 400, 200, 10);
    database.Insert(light);
    database.Insert(marker);
    const uint32_t both = (1u << SO_KIND_LIGHT) | (1u << SO_KIND_MARKER);
    StageObject* results[8];
    // One query object serves all the calls. Each call starts its count afresh: after the two hits
    // below, the next query reports 0.
    SpatialQuery query;
    query.kindMask = both;
    query.results = results;
    query.maximumResults = 8;
    // The last argument is the full size of the box and not half of it: 300 - 170 / 2 = 215.
    database.QueryBox(&query, V3(300, 200, 0), V3(170, 40, 40)); // 215..385: neither box reaches
    EXPECT_EQ(query.resultCount, 0);
    database.QueryBox(&query, V3(300, 200, 0), V3(180, 40, 40)); // touching boxes do not overlap
    EXPECT_EQ(query.resultCount, 0);
    // Now 209.5..390.5, which reaches half a unit into both boxes.
    database.QueryBox(&query, V3(300, 200, 0), V3(181, 40, 40));
    EXPECT_EQ(query.resultCount, 2);
    // The longer query below would reach the light's box as well, so the mask is what leaves the
    // marker as the single hit.
    query.kindMask = 1u << SO_KIND_MARKER;
    // The segment is tested as a box around its midpoint, extended by half the length plus the
    // given radius along x too: 50 + 40 = 90. With 45 it spans 205..395 and reaches the marker,
    // although the segment itself runs along y.
    database.QuerySegment(&query, V3(300, 150, 0), V3(300, 250, 0), 40); // box 210..390 by x: touching
    EXPECT_EQ(query.resultCount, 0);
    database.QuerySegment(&query, V3(300, 150, 0), V3(300, 250, 0), 45);
    ASSERT_EQ(query.resultCount, 1);
    EXPECT_EQ(results[0], marker);
}

TEST_F(SpatialDatabaseTest, ReferenceAgreesAwayFromTheEdges)
{
    SpatialDatabaseReferenceImplementation reference;
    reference.Init(nullptr);
    // Distances from (300, 300) are 0, 22.4, 200, 283, 120 and 42.4. With a query radius of 60 and
    // an object radius of 5, none is near the limit of 65 where the two implementations may
    // differ.
    const float spots[][2] = {{300, 300}, {310, 320}, {500, 300}, {100, 100}, {300, 420}, {330, 330}};
    std::vector<SpatialTestObject*> lights;
    for (const auto& spot : spots)
    {
        lights.push_back(Make(SO_KIND_LIGHT, spot[0], spot[1], 5));
        database.Insert(lights.back());
        reference.Insert(lights.back());
        EXPECT_TRUE(lights.back()->IsInSpatialDatabase());
    }
    EXPECT_EQ(reference.GetNumberOfObjects(), 6);
    // Compared as sets because the two implementations need not return hits in the same order.
    auto asSet = [](const std::vector<StageObject*>& list)
    { return std::set<StageObject*>(list.begin(), list.end()); };
    std::set<StageObject*> production = asSet(Sphere(1u << SO_KIND_LIGHT, V3(300, 300, 0), 60));
    std::set<StageObject*> listed =
        asSet(Sphere(1u << SO_KIND_LIGHT, V3(300, 300, 0), 60, 64, nullptr, false, &reference));
    EXPECT_EQ(production, listed);
    EXPECT_EQ(production, (std::set<StageObject*>{lights[0], lights[1], lights[5]}));

    // At the edge the reference tests the box, the index the bounding sphere: a diagonal neighbour whose
    // box corner the query sphere reaches but whose sphere it does not. (An object sits in one index at a
    // time: both keep their entry in the same field.)
    SpatialTestObject* diagonal = Make(SO_KIND_MARKER, 340, 340, 10);
    const Vector3 centre = V3(300, 300, 0);
    float radius = 45.0f; // box corner at distance 42.4, sphere surface at 46.6
    database.Insert(diagonal);
    EXPECT_FALSE(Contains(Sphere(1u << SO_KIND_MARKER, centre, radius), diagonal));
    database.Remove(diagonal);
    reference.Insert(diagonal);
    EXPECT_TRUE(
        Contains(Sphere(1u << SO_KIND_MARKER, centre, radius, 64, nullptr, false, &reference), diagonal));
    reference.Remove(diagonal);
    EXPECT_EQ(reference.GetNumberOfObjects(), 6);
    EXPECT_FALSE(diagonal->IsInSpatialDatabase());
}

TEST_F(SpatialDatabaseTest, RandomScenesAgreeWithTheReference)
{
    // Objects clearly inside or clearly outside the query sphere (beyond the grid's one-cell margin of
    // candidates) are answered alike by the index and by the list.
    SpatialDatabaseReferenceImplementation reference;
    reference.Init(nullptr);
    // A fixed seed, so a failure can be repeated with the same random sequence.
    srand(11);
    auto random = [](float range) { return (float)rand() / (float)RAND_MAX * range; };
    std::vector<SpatialTestObject*> scene;
    for (int i = 0; i < 300; ++i)
    {
        uint32_t kinds[] = {SO_KIND_LIGHT, SO_KIND_MARKER, SO_KIND_ACTOR, SO_KIND_SOUND_SOURCE};
        uint32_t kind = kinds[i % 4];
        // Actors are the indices with i % 4 == 2, and i % 20 == 2 picks every fifth of them: 15
        // large actors that belong in the overflow bucket. The other radii lie between 5 and 25.
        float radius = kind == SO_KIND_ACTOR && i % 20 == 2 ? 90.0f : 5.0f + random(20.0f);
        scene.push_back(Make(kind, random(600), random(600), radius));
        database.Insert(scene.back());
    }
    // Each object keeps one entry, which the list overwrites with its marker; no query reads it.
    for (SpatialTestObject* object : scene)
    {
        reference.Insert(object);
    }
    const uint32_t mask =
        (1u << SO_KIND_LIGHT) | (1u << SO_KIND_MARKER) | (1u << SO_KIND_ACTOR) | (1u << SO_KIND_SOUND_SOURCE);
    int checked = 0;
    int insideChecked = 0;
    for (int q = 0; q < 40; ++q)
    {
        Vector3 centre = V3(random(600), random(600), 0);
        float radius = 20.0f + random(100.0f);
        std::vector<StageObject*> listed = Sphere(mask, centre, radius, 512, nullptr, false, &reference);
        // Room for more than the 300 objects in the scene, so the limit cannot cut off a result
        // and look like a disagreement.
        StageObject* results[512];
        SpatialQuery query;
        query.kindMask = mask;
        query.results = results;
        query.maximumResults = 512;
        database.QuerySphere(&query, centre, radius);
        std::vector<StageObject*> indexed(results, results + query.resultCount);
        for (SpatialTestObject* object : scene)
        {
            float distance = sqrtf(V3DistanceSquared(object->bounds.center, centre));
            // 1.7321 is about the square root of 3, so this is the distance from the centre of the
            // object's box to its corners.
            float corner = object->bounds.radius * 1.7321f;
            bool inside = distance + corner < radius;
            // Objects between the two limits are not compared, since there the grid may return
            // candidates that the list rejects. For a query radius of 50 and an object radius of
            // 10, corner is 17.3: inside means closer than 32.7, outside means farther than 202.3.
            bool outside = distance > radius + corner + 135.0f;
            if (inside || outside)
            {
                ++checked;
                insideChecked += inside ? 1 : 0;
                // Serves both cases: an inside object must be present, and for an outside one the
                // expected value is false.
                EXPECT_EQ(Contains(indexed, object), inside) << q;
                EXPECT_EQ(Contains(listed, object), inside) << q;
            }
        }
    }
    // Guards against a test that passes by comparing almost nothing. Of 300 x 40 = 12000 pairs, a
    // third must be checked, and some of those must be real hits.
    EXPECT_GT(checked, 4000);
    EXPECT_GT(insideChecked, 50);
}

namespace
{
// Runs each test on a real stage whose database is chosen by the parameter: false for the index,
// true for the reference.
class SpatialStageTest : public ::testing::TestWithParam<bool>
{
  protected:
    void SetUp() override
    {
        // Camera class, pool, services and current stage are set up before stage.Init. TearDown
        // undoes these steps in exactly the reverse order, so the stage is freed while the
        // services and the pool still exist.
        StageObjectPool::SetKindClass(SO_KIND_CAMERA, &MakeStageObjectBlock<SOCamera>);
        StageObjectPool::Global()->Init();
        services.useReferenceDatabase = GetParam();
        SetStageServices(&services);
        SetCurrentStage(&stage);
        // 40 x 40 cells of 60: the main camera at (1200, 1200, -1600) sees about 277..2123 on the ground.
        ASSERT_TRUE(stage.Init(40, 40, 60, 2));
    }
    void TearDown() override
    {
        stage.Free();
        SetCurrentStage(nullptr);
        SetStageServices(nullptr);
        StageObjectPool::Global()->Destroy();
        StageObjectPool::SetKindClass(SO_KIND_CAMERA, nullptr);
    }

    SpatialDatabaseStageServices services;
    Stage stage;
};
} // namespace

TEST_P(SpatialStageTest, VisibleSetFromTheMainCamera)
{
    ASSERT_NE(SpatialDatabase::Of(&stage), nullptr);
    // Each object that must stay out has one reason to. The second light is outside the view, the
    // third is in view but disabled below, and the marker is in view but not of the requested
    // kind.
    StageObject* seen = stage.CreateStageObject(SO_KIND_LIGHT, V3(1200, 1300, 0));
    StageObject* offScreen = stage.CreateStageObject(SO_KIND_LIGHT, V3(100, 100, 0));
    StageObject* disabled = stage.CreateStageObject(SO_KIND_LIGHT, V3(1250, 1200, 0));
    StageObject* marker = stage.CreateStageObject(SO_KIND_MARKER, V3(1200, 1200, 0));
    ASSERT_TRUE(seen && offScreen && disabled && marker);
    for (StageObject* object : {seen, offScreen, disabled, marker})
    {
        stage.SetObjectPosition(object, object->transform.position); // files it
    }
    EXPECT_TRUE(seen->IsInSpatialDatabase());
    disabled->SetEnabled(false);

    // One list per kind, indexed by kind. The query has no flat result buffer, so maximumResults
    // is 0 and the hits arrive in these lists.
    Array<StageObject*> lists[SO_KIND_COUNT];
    SpatialQuery query;
    query.kindMask = 1u << SO_KIND_LIGHT;
    query.maximumResults = 0;
    query.kindLists = lists;
    SpatialDatabase::Of(&stage)->QueryFrustum(&query, static_cast<SOCamera*>(stage.GetMainCamera()));
    ASSERT_EQ(lists[SO_KIND_LIGHT].Count(), 1);
    EXPECT_EQ(lists[SO_KIND_LIGHT][0], seen);
    EXPECT_EQ(lists[SO_KIND_MARKER].Count(), 0);

    // Moving the light off screen through the stage re-files it.
    stage.SetObjectPosition(seen, V3(50, 50, 0));
    // Emptied by hand so that hits from the first query cannot be counted with those of the
    // second.
    for (Array<StageObject*>& list : lists)
    {
        list.Empty();
    }
    SpatialDatabase::Of(&stage)->QueryFrustum(&query, static_cast<SOCamera*>(stage.GetMainCamera()));
    EXPECT_EQ(lists[SO_KIND_LIGHT].Count(), 0);

    // Deleting through the stage must take the object out of the database as well, or later
    // queries would still return it.
    stage.DeleteStageObject(offScreen);
    EXPECT_FALSE(offScreen->IsInSpatialDatabase());
}

INSTANTIATE_TEST_SUITE_P(ProductionAndReference, SpatialStageTest, ::testing::Values(false, true));
