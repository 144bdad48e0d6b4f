// Ground tile types: XML files with their textures, material, depth and tags; bare diffuse bitmaps; lookups.
#include "StageFileTestSupport.h"
#include "world/PhysicsMaterial.h"

namespace
{
// Loads ground tile types from a test folder and checks the resulting records, the tag matching
// and the lookups by id. The types, the physics materials and the bitmap loader are static state
// that outlives a test, so each test starts with an empty type list and a loader making bitmaps of
// a fixed size, and teardown resets the loader and the materials. Materials have to be loaded
// before the types that name them.
class GroundTileTypeTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        // The fixture's own types are not wanted here.
        GroundTileType::FreeAll();
        GroundTileType::SetBitmapLoader(&Sized);
    }
    void TearDown() override
    {
        GroundTileType::SetBitmapLoader(nullptr);
        PhysicsMaterial::FreeAll();
        StageFileFixture::TearDown();
    }
    // 100 x 130 pixels, named as asked.
    static cv_bitmap_t* Sized(const char* path)
    {
        cv_bitmap_t* bitmap = Bitmap(path);
        // The grass test relies on this size: 100 pixels come out as 1 cell across and 130 as 2
        // cells down.
        bitmap->width = 100;
        bitmap->height = 130;
        return bitmap;
    }
    // Returns the first type in index order whose id ends in the suffix, so tests need not spell
    // out the whole id.
    GroundTileType* Ending(const char* suffix)
    {
        for (int i = 0; i < GroundTileType::GetNumberOfTypes(); ++i)
        {
            std::string id = GroundTileType::GetByIndex(i)->id.CStr();
            // The length check must come first: the sizes are unsigned, so 4 - 5 would wrap and
            // compare would throw out_of_range.
            if (id.size() >= strlen(suffix) &&
                id.compare(id.size() - strlen(suffix), std::string::npos, suffix) == 0)
            {
                return GroundTileType::GetByIndex(i);
            }
        }
        return nullptr;
    }
};

TEST_F(GroundTileTypeTest, WholeWordsOnlyMakeATag)
{
    struct Case
    {
        const char* tags;
        bool set;
    };
    // The case with both words needs the search to go on after a rejected hit: the match at offset
    // 3 is glued to NO_, the later one stands alone.
    const Case cases[] = {
        {"SKIP_RENDERING", true},
        {"WALKABLE, SKIP_RENDERING", true},
        {"SKIP_RENDERING;WET", true},
        {"A,SKIP_RENDERING", true},
        {"NO_SKIP_RENDERING", false},
        {"SKIP_RENDERINGS", false},
        {"NO_SKIP_RENDERING SKIP_RENDERING", true},
        {"", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GroundTileType::HasTagWord(c.tags, "SKIP_RENDERING"), c.set) << c.tags;
    }
    EXPECT_FALSE(GroundTileType::HasTagWord(nullptr, "SKIP_RENDERING"));
}

TEST_F(GroundTileTypeTest, FolderLoadsXmlTypesThenUncoveredBitmaps)
{
    PhysicsMaterial::LoadAll("res://stages/physics-materials.xml");
    // Created before the load, whose messages it counts.
    StageMessages messages;
    GroundTileType::LoadGroundTileTypes("res://stages/ground-tiles/");

    GroundTileType* grass = Ending("grass");
    ASSERT_NE(grass, nullptr);
    ASSERT_NE(grass->diffuse, nullptr);
    EXPECT_STREQ(grass->diffuse->name, "stages/ground-tiles/grass-diffuse.png");
    EXPECT_NE(grass->normals, nullptr);
    EXPECT_EQ(grass->specular, nullptr);
    EXPECT_EQ(grass->widthCells, 1);
    EXPECT_EQ(grass->heightCells, 2);
    EXPECT_FLOAT_EQ(grass->depth, 2.5f);
    EXPECT_TRUE(grass->skipRendering);
    EXPECT_EQ(grass->physicsMaterial, PhysicsMaterial::GetByName("wood"));

    // No diffuse: reported and kept; an unknown material and a glued tag mean nothing.
    GroundTileType* rock = Ending("rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->diffuse, nullptr);
    EXPECT_EQ(rock->physicsMaterial, nullptr);
    EXPECT_FALSE(rock->skipRendering);
    EXPECT_EQ(messages.Count("is missing diffuse texture (always required)."), 1);
    EXPECT_EQ(messages.Count("is missing array."), 1);

    // sand comes from its bitmap alone; rock-diffuse.jpg and grass-diffuse.png add nothing.
    GroundTileType* sand = Ending("sand");
    ASSERT_NE(sand, nullptr);
    EXPECT_NE(sand->diffuse, nullptr);
    EXPECT_EQ(GroundTileType::GetNumberOfTypes(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(GroundTileType::GetByIndex(i)->index, i);
    }

    // Loading again updates the same records.
    GroundTileType::LoadGroundTileTypes("res://stages/ground-tiles/");
    EXPECT_EQ(GroundTileType::GetNumberOfTypes(), 3);
    // The same address, so a pointer to a type held across a reload still reaches the current
    // record.
    EXPECT_EQ(Ending("grass"), grass);
}

TEST_F(GroundTileTypeTest, UnknownIdsAreReported)
{
    StageMessages messages;
    // Unlike Ending, this lookup wants the whole id in its exact case.
    EXPECT_EQ(GroundTileType::GetById("grass"), nullptr);
    EXPECT_EQ(GroundTileType::GetById(nullptr), nullptr);
    EXPECT_TRUE(messages.Has("Unknown ground tile type 'grass'", 1));
    GroundTileType* made = GroundTileType::Create("grass");
    EXPECT_EQ(GroundTileType::GetById("grass"), made);
    EXPECT_EQ(GroundTileType::GetById("Grass"), nullptr);
}
} // namespace
