// Tilesets on a stage: walls placed by their neighbourhood, neighbours re-assembled on placement and
// removal, the cell queries that find actors standing exactly on a tile point, and tile rounding.
#include <map>

#include "WorldQueryTestSupport.h"
#include "cv/DataManager.h"
#include "world/Tileset.h"

namespace
{
const char* const kNames[] = {"pillar", "end", "line", "rock"};

// An actor type here is the address of a slot in kNames, so equal names give equal pointers and
// GetActorTypeName can read the name back. An unlisted name gives null.
ActorType* Type(const char* name)
{
    // The loop variable has to be a reference: with a copy, &n would be the address of a local and
    // not of the array slot.
    for (const char* const& n : kNames)
    {
        if (strcmp(n, name) == 0)
        {
            return (ActorType*)(void*)&n;
        }
    }
    return nullptr;
}

class WallActorServices : public QueryActorServices
{
  public:
    bool IsTypeUsable(ActorType*) override { return true; }
    bool IsTypeLoaded(ActorType*) override { return true; }
    void Setup(StageObject* actor, ActorType* type, Stage*, const Vector3&, int, float angle) override
    {
        types[actor] = type;
        angles[actor] = angle;
        // Every call counts, so a neighbour that is built again shows up here even when its type
        // and angle stay the same.
        ++setups;
        hitPoints[actor] = 10.0f;
    }
    ActorType* GetActorType(const StageObject* actor) override
    {
        auto it = types.find(actor);
        return it != types.end() ? it->second : nullptr;
    }
    float GetHitPoints(const StageObject* actor) override
    {
        auto it = hitPoints.find(actor);
        // Actors that never went through Setup have no entry and count as living with 1 hit point;
        // a test makes one dead by storing 0 for it.
        return it != hitPoints.end() ? it->second : 1.0f;
    }
    ActorType* FindActorType(const char* name) override { return Type(name); }
    // Undoes the cast in Type, so the pointer must be a non-null one that came from there.
    const char* GetActorTypeName(ActorType* type) override { return *(const char* const*)(void*)type; }

    std::map<const StageObject*, ActorType*> types;
    std::map<const StageObject*, float> angles;
    std::map<const StageObject*, float> hitPoints;
    int setups = 0;
};

// Reuses the array when it exists, so calls with the same arrayId collect their nodes in one
// array.
void AddNode(DMDatabase& database, const char* arrayId, const char* nodeId,
             std::initializer_list<std::pair<const char*, const char*>> values)
{
    DMArray* array =
        database.GetArray(arrayId) != nullptr ? database.GetArray(arrayId) : database.CreateArray(arrayId);
    DMNode* node = array->GetOrCreateNode(nodeId);
    for (const auto& v : values)
    {
        node->SetValue(v.first, v.second);
    }
}

class TilesetTest : public WorldQueryFixture
{
  protected:
    void SetUp() override
    {
        // The base runs first, so the wall services set after it are the ones in force during the
        // test.
        WorldQueryFixture::SetUp();
        SetStageActorServices(&walls);
        AddNode(tileset, "INFO", "category", {{"value", "brick"}});
        AddNode(tileset, "PILLAR", "0", {{"output", "pillar"}});
        AddNode(tileset, "END", "0", {{"output", "end"}});
        AddNode(tileset, "LINE", "0", {{"output", "line"}});
        // DATA lists the 3 x 3 neighbourhood row by row with the tile itself in the middle. This
        // one asks for walls above and below and none left or right; the corners are free. tile_id
        // names the tileset array that supplies the output.
        AddNode(patterns, "KERNELS", "0", {{"tile_id", "LINE"}, {"DATA", "*,W,*,E,W,E,*,W,*"}});
        AddNode(patterns, "KERNELS", "1", {{"tile_id", "END"}, {"DATA", "*,W,*,E,W,E,*,E,*"}});
        AddNode(patterns, "KERNELS", "2", {{"tile_id", "PILLAR"}, {"DATA", "*,E,*,E,W,E,*,E,*"}});
        assembler = new WallTileAssembler("castle");
        assembler->LoadFromDatabases(&tileset, &patterns);
        // The fixture keeps a plain pointer for comparisons and never deletes the assembler; the
        // manager's entry holds it until TearDown calls Free.
        manager().GetEntry("castle")->assembler = assembler;
    }
    void TearDown() override
    {
        manager().Free();
        // The cap list is shared by all assemblers and outlives the test, so it is emptied by
        // hand.
        WallTile_GetAllDestroyedCaps().count = 0;
        WorldQueryFixture::TearDown();
    }
    static TilesetManager& manager() { return TilesetManager::Get(); }
    // The living wall at the tile and its angle, or null.
    StageObject* WallAt(int x, int y, ActorType* type, float angle)
    {
        StageObject* hits[64];
        int count = manager().GetActorsAtCell(hits, 60, x, y);
        // Exactly one is required: a replaced wall left standing under the new one would give 2.
        // Returning here also keeps hits[0] from being read when nothing was found.
        if (count != 1)
        {
            ADD_FAILURE() << count << " actors at " << x << "," << y;
            return nullptr;
        }
        EXPECT_EQ(walls.types[hits[0]], type) << x << "," << y;
        EXPECT_FLOAT_EQ(walls.angles[hits[0]], angle) << x << "," << y;
        EXPECT_NE(walls.GetFlags(hits[0]) & 2u, 0u);
        return hits[0];
    }

    WallActorServices walls;
    DMDatabase tileset;
    DMDatabase patterns;
    WallTileAssembler* assembler = nullptr;
};

TEST(TilesetRoundingTest, WorldPositionsToTiles)
{
    struct Case
    {
        float world;
        int tile;
    } cases[] = {{90, 2}, {-90, -2}, {89, 1}, {29.9f, 0}, {30, 1}, {-30, -1}, {0, 0}, {1e30f, 1000000000}};
    for (const Case& c : cases)
    {
        // Halves round away from zero: 90 / 60 = 1.5 gives 2 and -90 gives -2, while 89 / 60 =
        // 1.48 gives 1. A quotient too large for the range, and NaN below, give 1000000000.
        EXPECT_EQ(Tileset_WorldToTile(c.world, 60), c.tile) << c.world;
    }
    EXPECT_EQ(Tileset_WorldToTile(NAN, 60), 1000000000);
}

TEST_F(TilesetTest, PlacingAndRemovingReassemblesTheNeighbours)
{
    // Positions are world units: 180 / 60 = 3 gives tile (3, 3). The next call is off the tile
    // points on purpose, as 181 and 239 round to tile (3, 4).
    manager().SetWallTileFromTileset("castle", 180, 180);
    WallAt(3, 3, Type("pillar"), 0.0f);
    // Below it: an end pointing up; the pillar becomes an end pointing down.
    manager().SetWallTileFromTileset("castle", 181, 239);
    WallAt(3, 4, Type("end"), 0.0f);
    // Its only wall is now below, which the END kernel matches after two quarter turns, hence the
    // angle of pi.
    WallAt(3, 3, Type("end"), 3.1415927f);
    // A third one makes the middle a line.
    manager().SetWallTileFromTileset("castle", 180, 300);
    // LINE turned by half a circle looks the same and would match too; the unturned rule comes
    // first, so the angle is 0 and not pi.
    WallAt(3, 4, Type("line"), 0.0f);
    WallAt(3, 5, Type("end"), 0.0f);
    EXPECT_EQ(manager().GetWallOfCategoryAtCell(60, 3, 4, "brick"),
              manager().GetFirstActorAtCell(60, 3, 4, 2));
    EXPECT_NE(manager().GetWallOfTilesetAtCell(60, 3, 4, "castle"), nullptr);
    EXPECT_EQ(manager().GetWallOfCategoryAtCell(60, 3, 4, "stone"), nullptr);
    // Placing on a wall replaces it.
    manager().SetWallTileFromTileset("castle", 180, 300);
    WallAt(3, 5, Type("end"), 0.0f);
    // Removing the middle leaves two pillars.
    manager().RemoveWallTile(60, 180, 240);
    StageObject* hits[64];
    EXPECT_EQ(manager().GetActorsAtCell(hits, 60, 3, 4), 0);
    WallAt(3, 3, Type("pillar"), 0.0f);
    WallAt(3, 5, Type("pillar"), 0.0f);
}

TEST_F(TilesetTest, UnknownAndEmptyIdsPlaceNothing)
{
    EXPECT_EQ(GetWallTileAssemblerByTilesetId(nullptr), nullptr);
    EXPECT_EQ(GetWallTileAssemblerByTilesetId(""), nullptr);
    EXPECT_EQ(GetWallTileAssemblerByTilesetId("nowhere"), nullptr);
    EXPECT_EQ(GetWallTileAssemblerByTilesetId("castle"), assembler);
    manager().SetWallTileFromTileset("nowhere", 180, 180);
    manager().SetWallTileFromTileset("", 180, 180);
    manager().SetWallTileFromTileset(nullptr, 180, 180);
    StageObject* hits[64];
    EXPECT_EQ(manager().GetActorsAtCell(hits, 60, 3, 3), 0);
    // The lookup goes by outputs: "end" is one of the castle's, "rock" is a valid type that no
    // loaded tileset produces.
    EXPECT_EQ(manager().FindTilesetForActorType(Type("end")), assembler);
    EXPECT_EQ(manager().FindTilesetForActorType(Type("rock")), nullptr);
    EXPECT_TRUE(manager().BelongsToTilesetCategory(Type("line"), "brick"));
    EXPECT_FALSE(manager().BelongsToTilesetCategory(Type("line"), "stone"));
    EXPECT_FALSE(manager().BelongsToTilesetCategory(Type("line"), nullptr));
}

TEST_F(TilesetTest, CellQueriesSeeOnlyActorsOnTheTilePoint)
{
    QueryActor* onPoint = Actor(120, 120, 2);
    // 180 / 60 is exactly 3, so it is the extra arguments that keep this one out of the query for
    // tile (3, 2).
    QueryActor* raised = Actor(180, 120, 2, 20.0f, 5.0f);
    // 241 would round to tile 4, but the point is at 240. The queries do not round, so one unit
    // off is enough to be missed.
    QueryActor* beside = Actor(241, 120, 2);
    QueryActor* dead = Actor(300, 120, 0);
    ASSERT_TRUE(onPoint && raised && beside && dead);
    walls.hitPoints[dead] = 0.0f;
    StageObject* hits[64];
    EXPECT_EQ(manager().GetFirstActorAtCell(60, 2, 2, 2), onPoint);
    // The actor was made with 2, so sharing one bit with the requested 3 is not enough.
    EXPECT_EQ(manager().GetFirstActorAtCell(60, 2, 2, 3), nullptr);
    EXPECT_EQ(manager().GetActorsAtCell(hits, 60, 3, 2), 0);
    EXPECT_EQ(manager().GetActorsAtCell(hits, 60, 4, 2), 0);
    EXPECT_EQ(manager().GetActorsAtCell(hits, 60, 5, 2), 0);
    // The living query skips this actor and the dead query finds it; the stored 0 hit points make
    // the difference.
    ASSERT_EQ(manager().GetDeadActorsAtCell(hits, 60, 5, 2), 1);
    EXPECT_EQ(hits[0], dead);
    manager().DeleteActorsAtCell(60, 2, 2);
    EXPECT_EQ(manager().GetActorsAtCell(hits, 60, 2, 2), 0);
    EXPECT_EQ(manager().CreateWallActorAtCell(60, 1, 1, nullptr, 1.0f, 0.0f), nullptr);
    StageObject* made = manager().CreateWallActorAtCell(60, 1, 1, Type("rock"), 2.0f, 0.5f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager().GetFirstActorAtCell(60, 1, 1, 2), made);
    EXPECT_FLOAT_EQ(made->transform.GetScale(), 2.0f);
}
TEST_F(TilesetTest, PlacementReassemblesItsOwnCategoryRemovalEveryCategory)
{
    DMDatabase quarry;
    AddNode(quarry, "INFO", "category", {{"value", "stone"}});
    AddNode(quarry, "ROCK", "0", {{"output", "rock"}});
    DMDatabase anything;
    // With free symbols all around, ROCK matches whatever the neighbours are, so the stone wall
    // keeps its type and only the setup count tells whether it was built again.
    AddNode(anything, "KERNELS", "0", {{"tile_id", "ROCK"}, {"DATA", "*,*,*,*,W,*,*,*,*"}});
    WallTileAssembler* stone = new WallTileAssembler("quarry");
    stone->LoadFromDatabases(&quarry, &anything);
    manager().GetEntry("quarry")->assembler = stone;

    // 240 / 60 = 4, so the stone wall stands directly right of the brick one placed next at (3,
    // 3).
    manager().SetWallTileFromTileset("quarry", 240, 180);
    ASSERT_EQ(walls.setups, 1);
    manager().SetWallTileFromTileset("castle", 180, 180);
    // The brick pillar only: the stone neighbour is left as it stands.
    EXPECT_EQ(walls.setups, 2);
    // A pillar and not an end: the stone wall on the right does not count as a neighbour for the
    // brick category.
    WallAt(3, 3, Type("pillar"), 0.0f);
    manager().RemoveWallTile(60, 180, 180);
    // Removal re-assembles the stone one too.
    EXPECT_EQ(walls.setups, 3);
    WallAt(4, 3, Type("rock"), 0.0f);
}
} // namespace
