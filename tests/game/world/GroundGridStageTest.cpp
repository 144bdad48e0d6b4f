// The ground grid as a stage's services and ground lighting see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cv/Bitmap.h"

#include "world/GroundGrid.h"
#include "world/GroundTileType.h"
#include "world/SOLight.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
class GroundGridStageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetStageServices(&services);
        GroundGrid_InstallStageGroundLighting();
    }
    void TearDown() override
    {
        stage.Free();
        SetStageServices(nullptr);
        SetStageGroundLighting(nullptr);
    }

    GroundGridStageServices<StageServices> services;
    Stage stage;
};
} // namespace

TEST_F(GroundGridStageTest, StageKeepsItsGridThroughInitFileHeightsAndResize)
{
    ASSERT_TRUE(stage.Init(28, 10, 60, 2));
    int width = 0, height = 0;
    services.GetGroundHeightGridSize(&stage, &width, &height);
    EXPECT_EQ(width, 57);
    EXPECT_EQ(height, 21);
    EXPECT_TRUE(services.IsGroundFlat(&stage));
    EXPECT_EQ(GroundGrid_ForStage(&stage)->GetBlocksAcross(), 3);

    // What the stage file reader does with ground heights of the grid's size.
    services.SetGroundFlat(&stage, false);
    for (int x = 0; x < width; x++)
    {
        services.SetGroundGridHeight(&stage, x, 4, -12.0f);
    }
    services.SetGroundGridHeight(&stage, width, 0, -99.0f); // outside: dropped
    services.SetGroundGridHeight(&stage, -1, -1, -99.0f);
    services.RefreshGround(&stage);
    EXPECT_EQ(services.GetGroundGridHeight(&stage, 3, 4), -12.0f);
    EXPECT_EQ(services.GetGroundGridHeight(&stage, width, 0), 0.0f);
    EXPECT_FLOAT_EQ(services.GetGroundHeight(&stage, 100, 120), -12.0f);
    EXPECT_FLOAT_EQ(services.GetGroundHeight(&stage, 100, 105), -6.0f);
    EXPECT_FLOAT_EQ(GroundGrid_ForStage(&stage)->GetVertex(3, 4)->z, -12.0f);

    // A resize rebuilds the grid for the new cell counts and keeps the flat flag and the heights.
    ASSERT_TRUE(stage.Resize(0, 0, 14, 5));
    services.GetGroundHeightGridSize(&stage, &width, &height);
    EXPECT_EQ(width, 29);
    EXPECT_EQ(height, 11);
    EXPECT_FALSE(services.IsGroundFlat(&stage));
    EXPECT_EQ(services.GetGroundGridHeight(&stage, 3, 4), -12.0f);
    EXPECT_EQ(services.GetGroundGridHeight(&stage, 28, 4), -12.0f);
    EXPECT_EQ(services.GetGroundGridHeight(&stage, 3, 5), 0.0f);
    EXPECT_FLOAT_EQ(GroundGrid_ForStage(&stage)->GetVertex(3, 4)->z, -12.0f);
}

// The ground moves with the cells: a resize with an offset shifts the heights by the offset's points
// (two per cell here), and points that leave the stage are dropped.
TEST_F(GroundGridStageTest, ResizingKeepsTheGroundUnderItsCells)
{
    const struct
    {
        int offsetX, offsetY, width, height;
        int row;    // where the raised row of points is afterwards, -1 when it left the stage
        int firstX; // the first raised point of that row
    } cases[] = {
        {0, 0, 10, 6, 4, 0},
        {2, 1, 12, 8, 6, 4},
        {-1, -1, 10, 6, 2, 0},
        {0, -3, 10, 6, -1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offsetX * 100 + c.offsetY);
        ASSERT_TRUE(stage.Init(10, 6, 60, 2));
        services.SetGroundFlat(&stage, false);
        for (int x = 0; x < 21; x++)
        {
            services.SetGroundGridHeight(&stage, x, 4, -12.0f);
        }
        services.RefreshGround(&stage);
        ASSERT_TRUE(stage.Resize(c.offsetX, c.offsetY, c.width, c.height));
        EXPECT_FALSE(services.IsGroundFlat(&stage));
        int across = 0, down = 0;
        services.GetGroundHeightGridSize(&stage, &across, &down);
        int raised = 0;
        for (int y = 0; y < down; y++)
        {
            for (int x = 0; x < across; x++)
            {
                float h = services.GetGroundGridHeight(&stage, x, y);
                if (h != 0.0f)
                {
                    EXPECT_EQ(h, -12.0f);
                    EXPECT_EQ(y, c.row) << x;
                    EXPECT_GE(x, c.firstX);
                    ++raised;
                }
            }
        }
        EXPECT_EQ(raised > 0, c.row >= 0);
        if (c.row >= 0)
        {
            EXPECT_EQ(services.GetGroundGridHeight(&stage, c.firstX, c.row), -12.0f);
            EXPECT_FLOAT_EQ(GroundGrid_ForStage(&stage)->GetVertex(c.firstX, c.row)->z, -12.0f);
        }
        stage.Free();
    }
}

TEST_F(GroundGridStageTest, GroundLightingDrivesTheStagesGrid)
{
    ASSERT_TRUE(stage.Init(10, 10, 60, 2));
    StageGroundLighting* ground = GetStageGroundLighting();
    SOLight light;
    light.transform.worldPosition = Vector3{300, 300, -50};
    light.SetRadius(100);
    light.SetColor(0, 1, 0);
    ground->SetAmbientColor(&stage, Color{0, 0, 0, 1});
    ground->ApplyLight(&stage, &light);
    GroundGrid* grid = GroundGrid_ForStage(&stage);
    EXPECT_EQ(grid->GetVertex(10, 10)->color, 0xFF007F00u);

    // A partial relight around the light, as the stage runs it once per frame.
    EXPECT_FALSE(ground->IsPartialRelightOpen(&stage));
    ground->BeginPartialRelight(&stage);
    EXPECT_TRUE(ground->IsPartialRelightOpen(&stage));
    ground->ExpandDirtyRectByLight(&stage, &light);
    float cx, cy, w, h;
    ground->GetDirtyRect(&stage, &cx, &cy, &w, &h);
    EXPECT_NEAR(cx, 300, 30);
    EXPECT_NEAR(cy, 300, 30);
    EXPECT_GT(w, 0);
    ground->FillDirtyRectWithAmbient(&stage, Color{0, 0, 0, 1});
    light.SetColor(1, 0, 0);
    ground->ApplyLight(&stage, &light);
    ground->MarkDirtyRectBlocks(&stage);
    ground->EndPartialRelight(&stage);
    EXPECT_EQ(grid->GetVertex(10, 10)->color, 0xFF7F0000u);

    // Freeing the stage drops its grid.
    stage.Free();
    int width = -1, height = -1;
    services.GetGroundHeightGridSize(&stage, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(GroundGrid_FindForStage(&stage), nullptr);
    // Without a grid the reach is the plain one under the light.
    EXPECT_FLOAT_EQ(ground->GetLightGroundReach(&stage, &light), sqrtf(100.0f * 100.0f - 50.0f * 50.0f));
}

TEST_F(GroundGridStageTest, BlocksListTheShownCellsAsTriangles)
{
    ASSERT_TRUE(stage.Init(28, 10, 60, 2));
    GroundTileType plain;
    plain.depth = -2.0f;
    GroundTileType skipped;
    skipped.skipRendering = true;
    cv_bitmap_t frames{};
    frames.flags = 1; // an animated sequence: drawn live, not in the block
    GroundTileType animated;
    animated.diffuse = &frames;
    for (int y = 0; y < 10; y++)
    {
        for (int x = 0; x < 28; x++)
        {
            stage.GetCell(x, y)->tileType = &plain;
        }
    }
    stage.GetCell(1, 0)->flag = 0;
    stage.GetCell(2, 0)->tileType = &skipped;
    stage.GetCell(3, 0)->tileType = &animated;
    stage.GetCell(4, 0)->tileType = nullptr;

    GroundGrid* grid = GroundGrid_FindForStage(&stage);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->CountShownCells(0, 0), 140 - 4);
    EXPECT_EQ(grid->CountShownCells(1, 0), 140);
    EXPECT_EQ(grid->CountShownCells(2, 0), 0); // the empty last column
    EXPECT_EQ(grid->CountShownCells(3, 0), 0);

    std::vector<GroundBlockVertex> out(136 * 4 * 6);
    EXPECT_EQ(grid->FillBlockVertices(0, 0, nullptr, out.data(), int(out.size()) - 1), -1);
    cv_bitmap_t texture{};
    texture.uv_left = 0.5f;
    texture.uv_right = 1.0f;
    texture.uv_top = 1.0f;
    texture.uv_bottom = 0.0f;
    grid->SetAmbientColor(Color{0, 0, 1, 1});
    ASSERT_EQ(grid->FillBlockVertices(0, 0, &texture, out.data(), int(out.size())), int(out.size()));
    // The first sub-square's triangles (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1), 30 units a side.
    const float xs[6] = {0, 30, 30, 0, 30, 0};
    const float ys[6] = {0, 0, 30, 0, 30, 30};
    for (int i = 0; i < 6; i++)
    {
        EXPECT_FLOAT_EQ(out[i].x, xs[i]);
        EXPECT_FLOAT_EQ(out[i].y, ys[i]);
        EXPECT_FLOAT_EQ(out[i].z, -2.0f);
        EXPECT_EQ(out[i].color, 0xFF0000FFu);
    }
    EXPECT_FLOAT_EQ(out[1].u, 0.5f + 0.5f * 30.0f / 1680.0f);
    EXPECT_FLOAT_EQ(out[2].v, 1.0f - 30.0f / 600.0f);
    // The hidden cell 1 is skipped: the next sub-squares start at cell 0's second column, then cell 5.
    EXPECT_FLOAT_EQ(out[6].x, 30.0f);
    EXPECT_FLOAT_EQ(out[12].x, 300.0f);
}

TEST_F(GroundGridStageTest, StageDestroyedWithoutFreeTakesItsGridAlong)
{
    Stage* other = new Stage();
    ASSERT_TRUE(other->Init(4, 4, 60, 2));
    ASSERT_NE(GroundGrid_FindForStage(other), nullptr);
    Stage* gone = other;
    delete other; // never freed: the grid must not outlive it (nor answer for a later stage there)
    EXPECT_EQ(GroundGrid_FindForStage(gone), nullptr);
}

// Two static point lights on a stage of the arenas' size, as a full relight applies them: each adds a pool
// that fades out to the ambient colour at its radius, in proportion to its intensity, nothing anywhere is
// darker than the ambient colour, and the blocks draw exactly the grid's colours.
TEST_F(GroundGridStageTest, TwoLightsMakePoolsThatFadeToTheAmbientAndTheBlocksDrawThem)
{
    ASSERT_TRUE(stage.Init(18, 14, 60, 2));
    GroundTileType plain;
    for (int y = 0; y < 14; y++)
    {
        for (int x = 0; x < 18; x++)
        {
            stage.GetCell(x, y)->tileType = &plain;
        }
    }
    GroundGrid* grid = GroundGrid_FindForStage(&stage);
    ASSERT_NE(grid, nullptr);
    StageGroundLighting* ground = GetStageGroundLighting();
    const Color ambient{0.4f, 0.3f, 0.3f, 1.0f};
    const uint32_t ambientRed = GroundGrid::PackColor(ambient) >> 16 & 0xFF;
    SOLight lights[2];
    const float at[2][2] = {{300, 270}, {780, 570}};
    auto relight = [&](float intensity)
    {
        ground->EndPartialRelight(&stage);
        ground->SetAmbientColor(&stage, ambient);
        for (int i = 0; i < 2; i++)
        {
            lights[i].transform.worldPosition = Vector3{at[i][0], at[i][1], -80};
            lights[i].SetRadius(225);
            lights[i].SetColor(1.0f, 0.5f, 0.2f);
            lights[i].intensity = intensity;
            ground->ApplyLight(&stage, &lights[i]);
        }
    };
    auto red = [&](int x, int y) { return (int)(grid->GetVertex(x, y)->color >> 16 & 0xFF); };

    relight(0.4f);
    std::vector<int> weak;
    for (int y = 0; y < 29; y++)
    {
        for (int x = 0; x < 37; x++)
        {
            const GroundGridVertex* v = grid->GetVertex(x, y);
            float nearest = 1e9f;
            for (const auto& l : at)
            {
                nearest = std::min(nearest, sqrtf((v->x - l[0]) * (v->x - l[0]) + (v->y - l[1]) * (v->y - l[1]) +
                                                  80.0f * 80.0f));
            }
            EXPECT_GE(red(x, y), (int)ambientRed) << x << "," << y;
            if (nearest >= 225.0f)
            {
                EXPECT_EQ(grid->GetVertex(x, y)->color, GroundGrid::PackColor(ambient)) << x << "," << y;
            }
            weak.push_back(red(x, y) - (int)ambientRed);
        }
    }
    // Under the first light (point 10, 9) the most; a cell farther on, less; the middle between them, none.
    EXPECT_GT(red(10, 9), red(12, 9));
    EXPECT_GT(red(12, 9), (int)ambientRed);
    EXPECT_EQ(red(18, 14), (int)ambientRed);

    // Twice the intensity adds twice the light, to the byte.
    relight(0.8f);
    int i = 0;
    for (int y = 0; y < 29; y++)
    {
        for (int x = 0; x < 37; x++, i++)
        {
            EXPECT_NEAR(red(x, y) - (int)ambientRed, 2 * weak[i], 2) << x << "," << y;
        }
    }

    // The blocks' triangles carry the grid's colour at each of their corners.
    for (int column = 0; column < 2; column++)
    {
        for (int row = 0; row < 2; row++)
        {
            std::vector<GroundBlockVertex> out(140 * 4 * 6);
            int written = grid->FillBlockVertices(column, row, nullptr, out.data(), (int)out.size());
            ASSERT_GT(written, 0);
            for (int k = 0; k < written; k++)
            {
                const GroundBlockVertex& v = out[k];
                EXPECT_EQ(v.color, grid->GetVertex((int)lroundf(v.x / 30.0f), (int)lroundf(v.y / 30.0f))->color);
            }
        }
    }
}
