// The resize stage buttons: columns and rows on each side, objects moving with the cells and never deleted,
// refused sizes that leave the stage as it was, and a grow undone by the matching shrink.
#include "../../game/world/StageFileTestSupport.h"
#include "stage_editor/EditorResizeStage.h"

namespace
{
// Presses the resize buttons by name on a 4 by 3 stage of 60-unit cells and checks that the tiles
// and objects stay together. The stage has grass in cell (0, 0) and a marker at that cell's
// middle, (30, 30), so a shift of the grid shows in both. Adding or removing on the left or top
// moves everything by one cell, while the right and bottom leave positions alone. ApplyButton
// returns false when it refuses, and the size must then be unchanged.
class EditorResizeStageTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(4, 3, 60, 2));
        StageCellTile* cell = stage.GetCell(0, 0);
        // SetCell takes the whole cell, so the current angle, scale and color are passed back to
        // change nothing but the tile type.
        stage.SetCell(0, 0, grass, cell->angle, cell->scale, cell->color);
        marker = stage.CreateMarker(Vector3{30, 30, 0}, 10.0f);
    }
    StageObject* marker = nullptr;
};

TEST_F(EditorResizeStageTest, ButtonsChangeTheGridAndMoveObjectsWithTheCells)
{
    struct Case
    {
        const char* button;
        int width, height;
        float markerX, markerY;
        bool grassAtOrigin;
    };
    // Left+ puts a new column in front, so the marker goes from 30 to 30 + 60 = 90 and the origin
    // loses its grass. Left- takes the first column away and gives 30 - 60 = -30.
    for (Case c : {Case{"Right+", 5, 3, 30, 30, true}, Case{"Right-", 3, 3, 30, 30, true},
                   Case{"Bottom+", 4, 4, 30, 30, true}, Case{"Bottom-", 4, 2, 30, 30, true},
                   Case{"Left+", 5, 3, 90, 30, false}, Case{"Top+", 4, 4, 30, 90, false},
                   // The first column goes, but its object stays on the stage, outside the grid.
                   Case{"Left-", 3, 3, -30, 30, false}, Case{"Top-", 4, 2, 30, -30, false}})
    {
        SCOPED_TRACE(c.button);
        // Each case needs the untouched 4 by 3 stage, so the one from SetUp or the case before is
        // freed, and the tile and the marker are made anew.
        stage.Free();
        ASSERT_TRUE(stage.Init(4, 3, 60, 2));
        StageCellTile* cell = stage.GetCell(0, 0);
        stage.SetCell(0, 0, grass, cell->angle, cell->scale, cell->color);
        marker = stage.CreateMarker(Vector3{30, 30, 0}, 10.0f);
        EXPECT_TRUE(ScreenStageEditorResizeStage::ApplyButton(&stage, c.button));
        EXPECT_EQ(stage.GetWidth(), c.width);
        EXPECT_EQ(stage.GetHeight(), c.height);
        EXPECT_FLOAT_EQ(marker->transform.position.x, c.markerX);
        EXPECT_FLOAT_EQ(marker->transform.position.y, c.markerY);
        EXPECT_EQ(stage.GetCell(0, 0)->tileType == grass, c.grassAtOrigin);
        EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 1);
    }
}

TEST_F(EditorResizeStageTest, LeftGrowThenShrinkRestoresEverything)
{
    ASSERT_TRUE(ScreenStageEditorResizeStage::ApplyButton(&stage, "Left+"));
    // The grass moved to column 1 with its cell; Left- then removes the empty new column, which
    // brings the grass back to column 0.
    EXPECT_EQ(stage.GetCell(1, 0)->tileType, grass);
    ASSERT_TRUE(ScreenStageEditorResizeStage::ApplyButton(&stage, "Left-"));
    EXPECT_EQ(stage.GetWidth(), 4);
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, grass);
    EXPECT_FLOAT_EQ(marker->transform.position.x, 30.0f);
}

TEST_F(EditorResizeStageTest, AStageCannotShrinkBelowOneCellOrTakeUnknownButtons)
{
    stage.Free();
    ASSERT_TRUE(stage.Init(1, 1, 60, 2));
    // Any shrink here would leave zero columns or rows. The last two are no known buttons and are
    // refused as well.
    for (const char* button : {"Right-", "Left-", "Top-", "Bottom-", "Middle+", ""})
    {
        SCOPED_TRACE(button);
        EXPECT_FALSE(ScreenStageEditorResizeStage::ApplyButton(&stage, button));
        EXPECT_EQ(stage.GetWidth(), 1);
        EXPECT_EQ(stage.GetHeight(), 1);
    }
    EXPECT_FALSE(ScreenStageEditorResizeStage::ApplyButton(nullptr, "Right+"));
    EXPECT_FALSE(ScreenStageEditorResizeStage::ApplyButton(&stage, nullptr));
}
} // namespace
