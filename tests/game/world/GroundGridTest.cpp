// The ground grid's heights, normals, sampling and CPU lighting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/GroundGrid.h"
#include "world/SOLight.h"

namespace
{
uint32_t Red(uint32_t c)
{
    return (c >> 16) & 0xFF;
}
uint32_t Green(uint32_t c)
{
    return (c >> 8) & 0xFF;
}

// A light standing height h above world (x, y).
void Place(SOLight* light, float x, float y, float h, float radius)
{
    light->transform.worldPosition = Vector3{x, y, -h};
    light->SetRadius(radius);
}
} // namespace

TEST(GroundGridTest, SizesAndBlocks)
{
    struct Case
    {
        int across, down, subdivisions, points, rows, blocksAcross, blocksDown, lastWidth;
    } cases[] = {
        {28, 10, 2, 57, 21, 3, 2, 0}, // a multiple of the block size leaves an empty last column
        {30, 9, 1, 31, 10, 3, 1, 2},
        {1, 1, 4, 5, 5, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        GroundGrid grid;
        ASSERT_TRUE(grid.Init(c.across, c.down, 60, c.subdivisions));
        EXPECT_EQ(grid.GetPointsAcross(), c.points);
        EXPECT_EQ(grid.GetPointsDown(), c.rows);
        EXPECT_EQ(grid.GetBlocksAcross(), c.blocksAcross);
        EXPECT_EQ(grid.GetBlocksDown(), c.blocksDown);
        EXPECT_EQ(grid.GetBlockWidthCells(c.blocksAcross - 1), c.lastWidth);
        EXPECT_TRUE(grid.flat);
        EXPECT_TRUE(grid.IsBlockDirty(0, 0));
    }
}

TEST(GroundGridTest, RefusesBadSizes)
{
    GroundGrid grid;
    EXPECT_FALSE(grid.Init(-1, 4, 60, 2));
    EXPECT_FALSE(grid.Init(4, 4, 60, 0));
    EXPECT_FALSE(grid.Init(100000, 100000, 60, 4));
    EXPECT_EQ(grid.GetPointsAcross(), 0);
    EXPECT_EQ(grid.GetHeightAt(10, 10), 0.0f);
    EXPECT_EQ(grid.GetNormalAt(10, 10).z, -1.0f);
    grid.RaiseHeights(10, 10, 50, 5);
    grid.ApplyLight(nullptr);
}

TEST(GroundGridTest, ResizeStartsAfresh)
{
    GroundGrid grid;
    ASSERT_TRUE(grid.Init(4, 4, 60, 2));
    grid.RaiseHeights(120, 120, 60, -30);
    EXPECT_FALSE(grid.flat);
    ASSERT_TRUE(grid.Init(6, 3, 60, 2));
    EXPECT_EQ(grid.GetPointsAcross(), 13);
    EXPECT_EQ(grid.GetPointsDown(), 7);
    EXPECT_TRUE(grid.flat);
    EXPECT_EQ(grid.GetPoint(12, 6)->height, 0.0f);
    EXPECT_EQ(grid.GetPoint(13, 6), nullptr);
    // Vertices are at world positions spread over the stage.
    EXPECT_FLOAT_EQ(grid.GetVertex(12, 6)->x, 360.0f);
    EXPECT_FLOAT_EQ(grid.GetVertex(12, 6)->y, 180.0f);
    EXPECT_FLOAT_EQ(grid.GetVertex(12, 6)->u, 1.0f);
}

TEST(GroundGridTest, TinyGridStaysFlat)
{
    GroundGrid grid;
    ASSERT_TRUE(grid.Init(1, 1, 60, 1)); // 2 x 2 points
    grid.GetPoint(1, 1)->height = -40.0f;
    grid.flat = false;
    grid.ComputeNormals();
    EXPECT_TRUE(grid.flat);
    for (int y = 0; y < 2; y++)
    {
        for (int x = 0; x < 2; x++)
        {
            EXPECT_EQ(grid.GetPoint(x, y)->normal.z, -1.0f);
        }
    }
}

TEST(GroundGridTest, HeightsAndNormalsSampleBilinearly)
{
    GroundGrid grid;
    ASSERT_TRUE(grid.Init(4, 4, 60, 2)); // points every 30 units, 9 x 9
    // A ramp rising along x: height = -x / 3.
    for (int y = 0; y < 9; y++)
    {
        for (int x = 0; x < 9; x++)
        {
            grid.GetPoint(x, y)->height = -10.0f * float(x);
        }
    }
    EXPECT_EQ(grid.GetHeightAt(45, 45), 0.0f); // flat until told otherwise
    grid.flat = false;
    grid.CopyHeightsToVertices();
    EXPECT_FLOAT_EQ(grid.GetVertex(3, 0)->z, -30.0f);
    EXPECT_FLOAT_EQ(grid.GetHeightAt(45, 100), -15.0f);
    EXPECT_FLOAT_EQ(grid.GetCornerHeight(1, 0), -20.0f);

    // Inner normal: (h(x+1) - h(x-1), 0, -2 x 30) normalised; edges copy their neighbours.
    Vector3 inner = grid.GetPoint(4, 4)->normal;
    float length = sqrtf(20.0f * 20.0f + 60.0f * 60.0f);
    EXPECT_NEAR(inner.x, -20.0f / length, 1e-5f);
    EXPECT_NEAR(inner.z, -60.0f / length, 1e-5f);
    EXPECT_FLOAT_EQ(grid.GetPoint(0, 0)->normal.x, inner.x);
    EXPECT_FLOAT_EQ(grid.GetPoint(8, 8)->normal.z, inner.z);
    Vector3 sampled = grid.GetNormalAt(100, 100);
    EXPECT_NEAR(sampled.x, inner.x, 1e-5f);

    // Outside the stage and at its far edge the samples clamp to the edge points.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    struct Case
    {
        float x, y, height;
    } cases[] = {
        {240, 240, -80}, {huge, 10, -80}, {-huge, 10, 0}, {nan, nan, 0}, {-5, 50, 0}, {235, nan, -78.333336f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(grid.GetHeightAt(c.x, c.y), c.height, 1e-4f) << c.x << ", " << c.y;
        Vector3 n = grid.GetNormalAt(c.x, c.y);
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.z));
    }
}

TEST(GroundGridTest, HeightBrushes)
{
    GroundGrid grid;
    ASSERT_TRUE(grid.Init(10, 10, 60, 2)); // 600 x 600 world, 21 x 21 points
    grid.heightsChanged = false;
    grid.RaiseHeights(300, 300, 120, -100); // rr = 0.2
    EXPECT_FALSE(grid.flat);
    EXPECT_TRUE(grid.heightsChanged);
    // The centre point sits at 10 / 21 of the stage: weight 0.2 - distance.
    float d = 0.5f - 10.0f / 21.0f;
    float centre = grid.GetPoint(10, 10)->height;
    EXPECT_NEAR(centre, -100.0f * (0.2f - sqrtf(2 * d * d)), 1e-3f);
    EXPECT_EQ(grid.GetPoint(0, 0)->height, 0.0f);
    grid.BlendHeightsToward(300, 300, 120, 0.0f);
    EXPECT_GT(grid.GetPoint(10, 10)->height, centre);
    EXPECT_LT(grid.GetPoint(10, 10)->height, 0.0f);
    // The next draw takes the brushed heights into the vertices and normals and dirties every block.
    grid.ClearBlockDirty();
    EXPECT_EQ(grid.GetVertex(10, 10)->z, 0.0f);
    EXPECT_TRUE(grid.ConsumeChanges()); // tiles changed since Init
    EXPECT_FALSE(grid.heightsChanged);
    EXPECT_FLOAT_EQ(grid.GetVertex(10, 10)->z, grid.GetPoint(10, 10)->height);
    EXPECT_GT(grid.GetPoint(12, 10)->normal.x, 0.0f); // tilted away from the hill
    EXPECT_TRUE(grid.IsBlockDirty(0, 0));
    EXPECT_FALSE(grid.ConsumeChanges());
    // Brushes anywhere (or nowhere) stay inside the grid.
    grid.RaiseHeights(std::numeric_limits<float>::quiet_NaN(), 0, 1e30f, 5);
    grid.RaiseHeights(-1e30f, 1e30f, 1e30f, 5);
    grid.BlendHeightsToward(1e9f, -1e9f, 50, 5);
}

TEST(GroundGridTest, AmbientAndPointLights)
{
    GroundGrid grid;
    ASSERT_TRUE(grid.Init(10, 10, 60, 2));
    EXPECT_EQ(GroundGrid::PackColor(Color{0.5f, 0.25f, 1.0f, 1.0f}), 0xFF7F3FFFu);
    grid.SetAmbientColor(Color{0.2f, 0.2f, 0.2f, 1.0f});
    EXPECT_EQ(grid.GetVertex(5, 5)->color, 0xFF333333u);

    SOLight light;
    Place(&light, 300, 300, 50, 100);
    light.SetColor(1.0f, 0.0f, 0.0f);
    grid.ApplyLight(&light);
    // Straight below: facing 1, fall-off (100 - 50) / 100: 51 + 127.5 truncated.
    uint32_t below = grid.GetVertex(10, 10)->color;
    EXPECT_EQ(Red(below), 178u);
    EXPECT_EQ(Green(below), 0x33u);
    EXPECT_EQ(grid.GetVertex(0, 0)->color, 0xFF333333u); // out of reach
    Color sampled = grid.GetLightColorAt(300, 300);
    EXPECT_NEAR(sampled.r, 178.0f / 255.0f, 1e-5f);
    EXPECT_EQ(sampled.a, 1.0f);

    // Adding saturates at 255; a negative colour darkens but never below 0.
    light.intensity = 10.0f;
    grid.ApplyLight(&light);
    EXPECT_EQ(Red(grid.GetVertex(10, 10)->color), 255u);
    light.SetColor(-4.0f, -4.0f, -4.0f);
    grid.ApplyLight(&light);
    EXPECT_EQ(Red(grid.GetVertex(10, 10)->color), 0u);
    EXPECT_EQ(Green(grid.GetVertex(10, 10)->color), 0u);
    EXPECT_EQ(grid.GetVertex(10, 10)->color >> 24, 0xFFu);

    // Directional lights and lights that skip static actors leave the ground alone.
    grid.SetAmbientColor(Color{0.2f, 0.2f, 0.2f, 1.0f});
    light.SetColor(1, 1, 1);
    light.lightType = SO_LIGHT_TYPE_DIRECTIONAL;
    grid.ApplyLight(&light);
    light.lightType = SO_LIGHT_TYPE_POINT;
    light.affectsStaticActors = false;
    grid.ApplyLight(&light);
    EXPECT_EQ(grid.GetVertex(10, 10)->color, 0xFF333333u);
}

TEST(GroundGridTest, SpotAndShadowedLights)
{
    GroundGrid grid;
    ASSERT_TRUE(grid.Init(10, 10, 60, 2));
    grid.SetAmbientColor(Color{0, 0, 0, 1});
    SOLight spot;
    Place(&spot, 300, 300, 50, 100);
    spot.lightType = SO_LIGHT_TYPE_SPOT;
    spot.direction = Vector3{0, 0, -1}; // w = 50 below the light
    spot.spotValue = 100.0f;
    grid.ApplyLight(&spot);
    // 0.5 (facing and fall-off) x (1 - 50 / 100) x 255.
    EXPECT_EQ(Red(grid.GetVertex(10, 10)->color), 63u);
    spot.spotValue = 40.0f; // w above the spot value: nothing
    grid.SetAmbientColor(Color{0, 0, 0, 1});
    grid.ApplyLight(&spot);
    EXPECT_EQ(grid.GetVertex(10, 10)->color, 0xFF000000u);

    SOLight shadowed;
    Place(&shadowed, 300, 300, 50, 100);
    shadowed.castShadows = true;
    shadowed.intensity = 0.0f; // the shadowed pass ignores intensity
    grid.ApplyLight(&shadowed);
    EXPECT_EQ(grid.GetPoint(10, 10)->lightShare, 9 * 0.11111111f);
    EXPECT_EQ(Red(grid.GetVertex(10, 10)->color), 127u);
}

TEST(GroundGridTest, PartialRelightOfAnArea)
{
    GroundGrid grid;
    ASSERT_TRUE(grid.Init(30, 20, 60, 2)); // 1800 x 1200 world, 61 x 41 points, 3 x 3 blocks
    SOLight light;
    Place(&light, 900, 600, 50, 100);
    EXPECT_FLOAT_EQ(grid.GetLightGroundReach(&light), std::min(100.0f, cosf(0.25f * float(M_PI)) * 100 + 60));
    grid.SetAmbientColor(Color{0.2f, 0.2f, 0.2f, 1.0f});
    grid.ClearBlockDirty();
    int generation = grid.lightingGeneration;

    grid.BeginPartialRelight();
    EXPECT_TRUE(grid.partialRelight);
    EXPECT_EQ(grid.dirtyMin.x, 60);
    EXPECT_EQ(grid.dirtyMax.x, 0);
    grid.ExpandDirtyRectByLight(&light);
    EXPECT_LT(grid.dirtyMin.x, grid.dirtyMax.x);
    // A partial relight keeps the ambient of the rest of the ground.
    grid.SetAmbientColor(Color{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(grid.GetVertex(0, 0)->color, 0xFF333333u);
    grid.FillDirtyRectWithAmbient(Color{0.0f, 0.0f, 0.0f, 1.0f});
    light.SetColor(1, 1, 1);
    grid.ApplyLight(&light);
    grid.MarkDirtyRectBlocks();
    grid.EndPartialRelight();
    EXPECT_EQ(grid.lightingGeneration, generation + 2);

    // Inside the rectangle: lit from black; outside it: untouched, even where the light would reach.
    EXPECT_EQ(Red(grid.GetVertex(30, 20)->color), 127u);
    EXPECT_EQ(grid.GetVertex(grid.dirtyMin.x - 1, 20)->color, 0xFF333333u);
    EXPECT_EQ(grid.GetVertex(0, 0)->color, 0xFF333333u);
    float cx, cy, w, h;
    grid.GetDirtyRectCenter(&cx, &cy);
    grid.GetDirtyRectSize(&w, &h);
    EXPECT_NEAR(cx, 900.0f, 30.0f);
    EXPECT_NEAR(cy, 600.0f, 30.0f);
    EXPECT_GT(w, 2 * grid.GetLightGroundReach(&light) - 60);
    // Cells 13..17 across and 8..12 down: block columns 0 and 1, rows 0 and 1.
    EXPECT_TRUE(grid.IsBlockDirty(0, 0));
    EXPECT_TRUE(grid.IsBlockDirty(1, 1));
    EXPECT_FALSE(grid.IsBlockDirty(2, 0));
    EXPECT_FALSE(grid.IsBlockDirty(0, 2));

    // A light higher than its radius reaches nothing and widens the rectangle by one point each way.
    GroundGrid small;
    ASSERT_TRUE(small.Init(10, 10, 60, 2));
    SOLight high;
    Place(&high, 300, 300, 500, 100);
    EXPECT_EQ(small.GetLightGroundReach(&high), 0.0f);
    small.BeginPartialRelight();
    small.ExpandDirtyRectByLight(&high);
    EXPECT_EQ(small.dirtyMin.x, 9);
    EXPECT_EQ(small.dirtyMax.x, 11);
    EXPECT_EQ(small.dirtyMin.y, 9);
    EXPECT_EQ(small.dirtyMax.y, 11);
}
