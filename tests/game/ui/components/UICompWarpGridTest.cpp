// The warp grid: properties through UI files, the grid's allocation and base vertices, each warp type and the
// animation clock.
#include <cmath>
#include <string>

#include "../UITestSupport.h"
#include "cv/Bitmap.h"
#include "ui/UICompWarpGrid.h"

namespace
{
// Checks UICompWarpGrid without drawing: the bitmap supplies a name and a size, with no texture
// behind it. Prepare ties a grid to that bitmap and allocates its vertices; the tests then call
// Warp or Update themselves and compare warped vertices with base ones. Vertices lie row by row,
// so index 4 of a 3 x 3 grid is the centre, (32, 16).
class UIWarpGridTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        bitmap.name = bitmapName;
        bitmap.width = 64;
        bitmap.height = 32;
    }
    // A grid of n x m vertices over the 64 x 32 test bitmap.
    void Prepare(UICompWarpGrid& grid, int n, int m, int type, float power)
    {
        grid.bitmap = &bitmap;
        grid.warpType = type;
        grid.warpPower = power;
        ASSERT_TRUE(grid.AllocateGridVertices(n, m));
    }
    char bitmapName[8] = "flag";
    cv_bitmap_t bitmap = {};
};

TEST_F(UIWarpGridTest, PropertiesLoadAndSaveThroughAUIFile)
{
    UISet set("ui/warp.xml");
    ASSERT_TRUE(
        set.LoadFromText(UIFile("<node name=\"flag\" type=\"WARPGRID\" warp_type=\"HEAT_HAZE\" "
                                "warpgrid.grid_size=\"4,3\" warpgrid.warp_power=\"2.5\" "
                                "warpgrid.warp_time_multiplier=\"-1\" warpgrid.warp_target_pos=\"5,6\"/>\n")
                             .c_str()));
    UICompWarpGrid* grid = dynamic_cast<UICompWarpGrid*>(set.GetComp("flag"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->warpType, UIWARP_HEAT_HAZE);
    EXPECT_EQ(grid->gridSize[0], 4);
    EXPECT_EQ(grid->gridSize[1], 3);
    EXPECT_FLOAT_EQ(grid->warpPower, 2.5f);
    EXPECT_FLOAT_EQ(grid->warpTarget[1], 6);
    EXPECT_FALSE(grid->interactive);
    // Saving has to give back the spelling that was loaded: the type by name, and 2.5 without
    // trailing zeros.
    std::string text = UIWrittenText(set);
    for (const char* part :
         {"warp_type=\"HEAT_HAZE\"", "warpgrid.grid_size=\"4,3\"", "warpgrid.warp_power=\"2.5\""})
    {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // Without a bitmap the natural size is 16 by 16.
    grid->UpdateLayout();
    EXPECT_FLOAT_EQ(grid->width, 16);
}

TEST_F(UIWarpGridTest, AGridSideAbove1024IsRefusedAndTheOldGridStays)
{
    UICompWarpGrid grid;
    Prepare(grid, 3, 3, UIWARP_WIND, 0);
    EXPECT_FALSE(grid.AllocateGridVertices(1025, 8));
    EXPECT_EQ(reports.Count("UICompWarpGrid::AllocateGridVertices bad parameters (width=1025 height=8)."), 1);
    EXPECT_EQ(grid.GetAllocatedWidth(), 3);
    EXPECT_EQ(grid.gridSize[0], 3);
    // Row 2, column 1 of three columns is index 7, the middle of the bottom edge: x = 64 x 1/2, y
    // = 32 x 2/2.
    const cv_vertex_2d_t& v = grid.GetBaseVertices()[2 * 3 + 1];
    EXPECT_FLOAT_EQ(v.x, 32);
    EXPECT_FLOAT_EQ(v.y, 32);
    EXPECT_FLOAT_EQ(v.u, 0.5f);
    EXPECT_FLOAT_EQ(v.v, 1);
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
}

TEST_F(UIWarpGridTest, WarpTypesWithoutPower)
{
    UICompWarpGrid haze;
    Prepare(haze, 3, 3, UIWARP_HEAT_HAZE, 0);
    // With a key other than 0 the animation is under way, so the zero power alone must keep the
    // vertices in place.
    haze.warpKey = 1.3;
    haze.Warp();
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_FLOAT_EQ(haze.GetWarpedVertices()[i].x, haze.GetBaseVertices()[i].x);
        EXPECT_FLOAT_EQ(haze.GetWarpedVertices()[i].y, haze.GetBaseVertices()[i].y);
    }

    UICompWarpGrid ripple;
    Prepare(ripple, 3, 3, UIWARP_ALPHA_RIPPLE, 0);
    ripple.Warp();
    EXPECT_EQ(ripple.GetWarpedVertices()[1].color >> 24, 0u);
    // The top byte is alpha: half of 255, cut to 127, at the centre. The three colour bytes stay
    // white.
    EXPECT_EQ(ripple.GetWarpedVertices()[4].color >> 24, 127u);
    EXPECT_EQ(ripple.GetWarpedVertices()[4].color & 0xFFFFFF, 0xFFFFFFu);

    // Wind keeps only the displacement without the power factor.
    UICompWarpGrid wind;
    Prepare(wind, 3, 3, UIWARP_WIND, 0);
    wind.warpKey = 0.5;
    wind.Warp();
    const cv_vertex_2d_t& base = wind.GetBaseVertices()[4];
    const cv_vertex_2d_t& warped = wind.GetWarpedVertices()[4];
    // Source (0, 0), target (0, 64): D = 0.01 x (-(x) x 64) / 64.
    float d = 0.01f * -base.x;
    // The centre has x 32 and v 0.5, so d is -0.32 and q is sin(1.5) x -0.32, about -0.319: the
    // vertex lands near x 31.681.
    float q = std::sin(2 * base.v + 0.5f) * d;
    EXPECT_NEAR(warped.x, base.x + q, 1e-4f);
    EXPECT_NEAR(warped.y, base.y, 1e-4f);
}

TEST_F(UIWarpGridTest, TheClockFollowsTheTimeMultiplierAndTheTypeIsNotInherited)
{
    struct
    {
        double multiplier;
        double key;
    } cases[] = {{1, 0.5}, {0, 0}, {-2, -1}};
    for (const auto& c : cases)
    {
        // A new grid for each case starts its key at 0; -2 x 0.5 s then runs the clock back to -1.
        UICompWarpGrid grid;
        grid.warpTimeMultiplier = c.multiplier;
        grid.Update(0.5f);
        EXPECT_DOUBLE_EQ(grid.warpKey, c.key);
    }
    UICompWarpGrid templ;
    Prepare(templ, 4, 2, UIWARP_HEAT_HAZE, 7);
    UICompWarpGrid grid;
    // Set to a type other than the template's, so that a copied type would show. The 4 x 2
    // vertices and the width of 64 do come from the template.
    grid.warpType = UIWARP_WIND;
    EXPECT_TRUE(grid.CopyFromTemplate(&templ));
    EXPECT_EQ(grid.warpType, UIWARP_WIND);
    EXPECT_FLOAT_EQ(grid.warpPower, 7);
    EXPECT_EQ(grid.GetAllocatedWidth(), 4);
    EXPECT_EQ(grid.GetBaseVertices().size(), 8u);
    EXPECT_FLOAT_EQ(grid.width, 64);
}
} // namespace
