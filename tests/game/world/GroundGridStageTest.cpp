// The ground grid as a stage's services and ground lighting see it.
#include <gtest/gtest.h>

#include <cmath>

#include "world/GroundGrid.h"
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

    // A resize rebuilds the grid for the new cell counts and keeps the flat flag.
    ASSERT_TRUE(stage.Resize(0, 0, 14, 5));
    services.GetGroundHeightGridSize(&stage, &width, &height);
    EXPECT_EQ(width, 29);
    EXPECT_EQ(height, 11);
    EXPECT_FALSE(services.IsGroundFlat(&stage));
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
