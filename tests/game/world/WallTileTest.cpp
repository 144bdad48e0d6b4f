// Wall tile rules: the kernels read from the patterns, their rotations, matching against a tile's
// neighbourhood of ground and walls on the current stage, variants and destroyed caps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "StageTestSupport.h"
#include "cv/DataManager.h"
#include "world/WallTile.h"

namespace
{
// Actor types stand in as addresses of these names.
const char* const kTypeNames[] = {"pillar", "end_a", "end_b", "end_c", "end_d",
                                  "end_e",  "cap_a", "cap_b", "first", "second"};

// Returns the address of the matching slot in kTypeNames, which lets the tests compare outputs as
// plain pointers. A name that is not listed gives null.
ActorType* Type(const char* name)
{
    for (const char* const& n : kTypeNames)
    {
        if (strcmp(n, name) == 0)
        {
            return (ActorType*)(void*)&n;
        }
    }
    return nullptr;
}

class WallTypeServices : public StageActorServices
{
  public:
    ActorType* FindActorType(const char* name) override { return Type(name); }
    const char* GetActorTypeName(ActorType* type) override { return *(const char* const*)(void*)type; }
};

// The tiles that WallAt reports as walls, in tile coordinates and not in stage cells. Being
// static, the set survives from test to test until SetUp clears it.
std::set<std::pair<int, int>> s_walls;
std::string s_queriedCategory;

// Passed to the assembler as a plain function pointer, so it can carry no state of its own and
// works on the statics above. It ignores the tile size and keeps the last category it was asked
// for.
bool WallAt(int, int x, int y, const char* category)
{
    s_queriedCategory = category;
    return s_walls.count({x, y}) != 0;
}

// Adding to an existing node sets the value anew, which the tests use to change tile_size between
// two loads.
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

class WallTileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetStageActorServices(&services);
        WallTileAssembler::SetWallQuery(&WallAt);
        s_walls.clear();
        ASSERT_TRUE(stage.Init(8, 8, 60, 2));
        // GetCellKernel takes no stage argument and reads the ground from the current one, so this
        // has to be set before a test asks for a neighbourhood.
        SetCurrentStage(&stage);
        AddNode(tileset, "INFO", "category", {{"value", "brick"}});
        AddNode(tileset, "PILLAR", "0", {{"output", "pillar"}});
        // Five variants for one piece, so that the choice by tile position can be seen in the
        // result.
        const char* ends[] = {"end_a", "end_b", "end_c", "end_d", "end_e"};
        for (int i = 0; i < 5; ++i)
        {
            AddNode(tileset, "END", std::to_string(i).c_str(), {{"output", ends[i]}});
        }
        AddNode(tileset, "WALL_DESTROYED_CAP", "0", {{"output", "cap_a"}});
        AddNode(tileset, "WALL_DESTROYED_CAP", "1", {{"output", "cap_b"}});
        // The repeat of cap_a is deliberate: the assembler keeps three entries, the shared list
        // only two.
        AddNode(tileset, "WALL_DESTROYED_CAP", "2", {{"output", "cap_a"}});
        // A wall above: the end piece; nothing around: the pillar.
        AddNode(patterns, "KERNELS", "0", {{"tile_id", "END"}, {"DATA", "*,W,*, E,W,E, *,E,*"}});
        // The angle is given in degrees and comes out of the rules in radians, as the start angle
        // of the unturned pattern.
        AddNode(patterns, "KERNELS", "1",
                {{"tile_id", "PILLAR"}, {"DATA", "*,E,*,E,W,E,*,E,*"}, {"angle", "10"}});
        // The tileset has no MISSING array, so this kernel adds no rules.
        AddNode(patterns, "KERNELS", "2", {{"tile_id", "MISSING"}, {"DATA", "*,*,*,*,*,*,*,*,*"}});
    }
    void TearDown() override
    {
        // The stage, the services and the query are set from outside the assembler and outlast the
        // test, so they are unhooked here before the fixture's members go away.
        SetCurrentStage(nullptr);
        stage.Free();
        WallTileAssembler::SetWallQuery(nullptr);
        SetStageActorServices(nullptr);
        WallTile_GetAllDestroyedCaps().count = 0;
    }
    void Ground(int column, int row)
    {
        // Ground is told from no ground by the pointer being set. It points at a single char, so
        // nothing may read a tile type through it.
        static char dummy;
        stage.GetCell(column, row)->tileType = (GroundTileType*)(void*)&dummy;
    }

    WallTypeServices services;
    Stage stage;
    DMDatabase tileset;
    DMDatabase patterns;
};

TEST(WallTileKernelTest, DataTextsGiveNineSymbols)
{
    struct Case
    {
        const char* text;
        const char* expected; // '.' for NUL
    } cases[] = {
        {"W,E,F,0,*,W,W,E,F", "WEF0*WWEF"},
        {" W ,\tE\r\n,F , 0,*,W,\nW,E,F ", "WEF0*WWEF"},
        {"Wall,Empty,F,0,*,W,W,E,F", "WEF0*WWEF"},
        {"W,E", "WE......."},
        {",,W,,,,,,E,X", "..W.....E"},
        {"", "........."},
    };
    // The first letter of each comma-separated field counts, with blanks and line breaks skipped,
    // so "Wall" gives W. An empty or absent field leaves NUL, and a tenth field, such as the X, is
    // dropped.
    for (const Case& c : cases)
    {
        char kernel[9];
        WallTileAssembler::ParseKernel(c.text, kernel);
        std::string got;
        for (char k : kernel)
        {
            // The kernel is nine bytes without a terminator and may hold NULs, so it is copied
            // symbol by symbol with NUL made visible.
            got += k == '\0' ? '.' : k;
        }
        EXPECT_EQ(got, c.expected) << c.text;
    }
    WallTileRule rule;
    // Seven of the nine symbols stay NUL here, and they do not act as free ones: the rule is
    // expected not to match.
    WallTileAssembler::ParseKernel("W,E", rule.kernel);
    const char cells[9] = {'W', 'F', '0', 'W', 'W', 'F', '0', 'F', 'W'};
    EXPECT_FALSE(WallTileAssembler::MatchesKernel(rule, cells));
}

TEST_F(WallTileTest, RulesComeWithTheirRotations)
{
    WallTileAssembler assembler("castle");
    assembler.LoadFromDatabases(&tileset, &patterns);
    // Two kernels with arrays, four rules each; the one without an array is skipped.
    ASSERT_EQ(assembler.rules.count, 8);
    EXPECT_EQ(assembler.category, String("brick"));
    EXPECT_EQ(assembler.tileSize, 60);
    EXPECT_EQ(assembler.rules[0]->outputs.count, 5);
    // Each step is a quarter turn clockwise: the W moves from above (index 1) to the right (5),
    // below (7) and left (3), while the angle grows by pi / 2.
    const char* expected[4] = {"*W*EWE*E*", "*E*EWW*E*", "*E*EWE*W*", "*E*WWE*E*"};
    const float angles[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(std::string(assembler.rules[r]->kernel, 9), expected[r]) << r;
        EXPECT_FLOAT_EQ(assembler.rules[r]->angle, angles[r]);
        EXPECT_EQ(assembler.rules[r]->tileId, String("END"));
    }
    EXPECT_FLOAT_EQ(assembler.rules[4]->angle, 10.0f * 3.14159265f / 180.0f);
    // The default is the first output of the first rule.
    EXPECT_EQ(assembler.GetDefaultOutput(), Type("end_a"));
    // Destroyed caps count as outputs although no rule produces them.
    EXPECT_TRUE(assembler.HasOutput(Type("cap_b")));
    EXPECT_TRUE(assembler.HasOutput(Type("pillar")));
    EXPECT_FALSE(assembler.HasOutput(Type("first")));
    EXPECT_FALSE(assembler.HasOutput(nullptr));
    // The caps, and every tileset's caps once.
    EXPECT_EQ(assembler.destroyedCaps.count, 3);
    EXPECT_EQ(WallTile_GetAllDestroyedCaps().count, 2);
    // The pick is random, so the test can check only that each result is one of the caps.
    for (int i = 0; i < 10; ++i)
    {
        ActorType* cap = assembler.GetRandomDestroyedCap();
        EXPECT_TRUE(cap == Type("cap_a") || cap == Type("cap_b"));
    }
}

TEST_F(WallTileTest, TilesetsWithoutPatternsOrWithBadSizes)
{
    WallTileAssembler assembler("castle");
    DMDatabase empty;
    assembler.LoadFromDatabases(&tileset, &empty);
    EXPECT_EQ(assembler.rules.count, 0);
    // The tileset does name a category, but without patterns it is not taken over and the
    // assembler stays empty.
    EXPECT_EQ(assembler.category, String(""));
    float angle = 1.0f;
    EXPECT_EQ(assembler.FindOutput(3, 3, &angle), nullptr);
    // The angle is written even when there is no match, so callers do not keep the 1 from before.
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(assembler.GetDefaultOutput(), nullptr);
    EXPECT_EQ(assembler.GetRandomDestroyedCap(), nullptr);
    // A tile size of zero would divide by zero later.
    AddNode(tileset, "INFO", "tile_size", {{"value", "0"}});
    assembler.LoadFromDatabases(&tileset, &patterns);
    EXPECT_EQ(assembler.tileSize, 60);
    AddNode(tileset, "INFO", "tile_size", {{"value", "120"}});
    assembler.LoadFromDatabases(&tileset, &patterns);
    EXPECT_EQ(assembler.tileSize, 120);
}

TEST_F(WallTileTest, NeighbourhoodsOfGroundAndWalls)
{
    WallTileAssembler assembler("castle");
    assembler.LoadFromDatabases(&tileset, &patterns);
    Ground(2, 2);
    Ground(3, 2);
    s_walls = {{4, 3}, {2, 4}};
    char kernel[9];
    assembler.GetCellKernel(3, 3, kernel);
    // Rows run from y = 2 to 4 and columns from x = 2 to 4: ground at (2, 2) and (3, 2) gives
    // "FF0", the wall at (4, 3) gives "00W", the one at (2, 4) gives "W00". A 0 is neither ground
    // nor wall.
    EXPECT_EQ(std::string(kernel, 9), "FF000WW00");
    EXPECT_EQ(s_queriedCategory, "brick");
    // Off the stage: nothing but walls.
    assembler.GetCellKernel(-5, -5, kernel);
    EXPECT_EQ(std::string(kernel, 9), "000000000");
    // Tiles twice the cell size read every second cell.
    AddNode(tileset, "INFO", "tile_size", {{"value", "120"}});
    assembler.LoadFromDatabases(&tileset, &patterns);
    Ground(4, 4);
    s_walls.clear();
    assembler.GetCellKernel(1, 1, kernel);
    // With 120 / 60 = 2, tile t reads cell 2t. Around tile (1, 1) that is cells 0, 2 and 4, so the
    // ground at (2, 2) lands in the middle and (4, 4) in the last corner. Cell (3, 2) has ground
    // too but falls between.
    EXPECT_EQ(std::string(kernel, 9), "0000F000F");
    assembler.GetCellKernel(2, 2, kernel);
    // Tile (2, 2) reads cells 2, 4 and 6, so the same two cells move to the first corner and the
    // middle.
    EXPECT_EQ(std::string(kernel, 9), "F000F0000");
}

TEST_F(WallTileTest, OutputsByPatternRotationAndVariant)
{
    WallTileAssembler assembler("castle");
    assembler.LoadFromDatabases(&tileset, &patterns);
    // The variant is |x + y| modulo the number of outputs. Negative tiles work too: for (3, -5)
    // the sum is -2, which gives index 2, end_c. PILLAR has one output, so its index is 0
    // everywhere.
    struct Case
    {
        const char* what;
        std::set<std::pair<int, int>> walls;
        int x, y;
        const char* type; // null: no match
        float angle;
    } cases[] = {
        {"alone", {}, 3, 3, "pillar", 10.0f * 3.14159265f / 180.0f},
        {"wall above", {{3, 2}}, 3, 3, "end_b", 0.0f}, // |3 + 3| mod 5 = 1
        {"wall right", {{4, 3}}, 3, 3, "end_b", 1.5707964f},
        {"wall below", {{3, 4}}, 3, 3, "end_b", 3.1415927f},
        {"wall left", {{2, 3}}, 3, 3, "end_b", 4.712389f},
        // Above and right both match an end; the first rule wins.
        {"above and right", {{3, 2}, {4, 3}}, 3, 3, nullptr, 0.0f},
        {"variant (3,-5)", {{3, -6}}, 3, -5, "end_c", 0.0f},    // 2 mod 5
        {"variant (-3,-5)", {{-3, -6}}, -3, -5, "end_d", 0.0f}, // 8 mod 5
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Walls are asked for at each FindOutput, so one loaded assembler serves every case. In
        // "alone" the set is empty and the pillar still matches: the tile asked about need not be
        // a wall yet.
        s_walls = c.walls;
        // Starts at a value that no case expects, so a result that was never written would show.
        float angle = -1.0f;
        ActorType* type = assembler.FindOutput(c.x, c.y, &angle);
        EXPECT_EQ(type, c.type != nullptr ? Type(c.type) : nullptr);
        EXPECT_FLOAT_EQ(angle, c.angle);
    }
}

TEST_F(WallTileTest, TheEarlierOfTwoMatchingRulesWins)
{
    AddNode(tileset, "FIRST", "0", {{"output", "first"}});
    AddNode(tileset, "SECOND", "0", {{"output", "second"}});
    DMDatabase both;
    AddNode(both, "KERNELS", "0", {{"tile_id", "FIRST"}, {"DATA", "*,*,*,*,W,*,*,*,*"}});
    AddNode(both, "KERNELS", "1", {{"tile_id", "SECOND"}, {"DATA", "E,E,E,E,W,E,E,E,E"}});
    WallTileAssembler assembler("castle");
    assembler.LoadFromDatabases(&tileset, &both);
    float angle;
    // No walls are set, so both kernels match this tile and the order of the nodes decides, not
    // how precise a kernel is.
    EXPECT_EQ(assembler.FindOutput(1, 1, &angle), Type("first"));
    DMDatabase swapped;
    AddNode(swapped, "KERNELS", "0", {{"tile_id", "SECOND"}, {"DATA", "E,E,E,E,W,E,E,E,E"}});
    AddNode(swapped, "KERNELS", "1", {{"tile_id", "FIRST"}, {"DATA", "*,*,*,*,W,*,*,*,*"}});
    // Loading again replaces the earlier rules; if they were kept, FIRST would still come before
    // SECOND and win.
    assembler.LoadFromDatabases(&tileset, &swapped);
    EXPECT_EQ(assembler.FindOutput(1, 1, &angle), Type("second"));
}
} // namespace
