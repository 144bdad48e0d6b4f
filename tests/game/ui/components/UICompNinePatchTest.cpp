// Nine-patch geometry: the component's quads, stretched and shrunk, and the shared routine of the bars and
// lists, with corner insets larger than the size.
#include <vector>

#include "UITextTestSupport.h"
#include "cv/HighLevelRenderer.h"
#include "ui/UICompButton.h"
#include "ui/UICompNinePatch.h"

using uitest::FakeBitmap;

namespace
{
class UINinePatchTest : public UIFixture
{
};

// The distinct vertex positions of a quad row or column: left/top edges of the three cells and the end.
std::vector<float> ColumnEdges(const cv_quad_t* quads)
{
    return {quads[0].v[0].x, quads[1].v[0].x, quads[2].v[0].x, quads[2].v[1].x};
}
std::vector<float> RowEdges(const cv_quad_t* quads)
{
    return {quads[0].v[0].y, quads[3].v[0].y, quads[6].v[0].y, quads[6].v[2].y};
}
} // namespace

TEST_F(UINinePatchTest, CornersKeepTheirSizeWhileEdgesAndCentreStretchOrShrink)
{
    FakeBitmap bitmap(100, 100);
    UICompNinePatch patch;
    EXPECT_EQ(patch.type, UICOMP_NINEPATCH);
    EXPECT_FALSE(patch.interactive);
    patch.bitmap = &bitmap.record;
    struct Case
    {
        int w, h;
        std::vector<float> columns, rows;
    } cases[] = {
        {50, 50, {0, 10, 40, 50}, {0, 10, 40, 50}},         // edges from 80 down to 30
        {300, 120, {0, 10, 290, 300}, {0, 10, 110, 120}},   // stretched
        {15, 15, {0, 7.5f, 7.5f, 15}, {0, 7.5f, 7.5f, 15}}, // below both corners: all scaled by 0.75
        {15, 50, {0, 7.5f, 7.5f, 15}, {0, 10, 40, 50}},     // one axis short: only that axis shrinks
        {100, 100, {0, 10, 90, 100}, {0, 10, 90, 100}},     // the bitmap's own size
    };
    for (const Case& c : cases)
    {
        patch.SetSize((float)c.w, (float)c.h);
        cv_quad_t quads[9];
        ASSERT_TRUE(patch.BuildQuads(quads, 1.0f, 0.0f));
        EXPECT_EQ(ColumnEdges(quads), c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(RowEdges(quads), c.rows) << c.w << "x" << c.h;
        // Texture coordinates always cut the bitmap at its corner points.
        EXPECT_FLOAT_EQ(quads[4].v[0].u, 0.1f);
        EXPECT_FLOAT_EQ(quads[4].v[3].u, 0.9f);
        EXPECT_FLOAT_EQ(quads[8].v[3].v, 1.0f);
    }
}

TEST_F(UINinePatchTest, CornerPointsBeyondTheSizeNeverTurnAPieceInsideOut)
{
    FakeBitmap bitmap(40, 40);
    UICompNinePatch patch;
    patch.bitmap = &bitmap.record;
    // The top-left corner ends after the bottom-right one begins.
    patch.upperLeftCorner[0] = patch.upperLeftCorner[1] = 30;
    patch.lowerRightCorner[0] = patch.lowerRightCorner[1] = 10;
    patch.SetSize(200, 200);
    cv_quad_t quads[9];
    ASSERT_TRUE(patch.BuildQuads(quads, 1.0f, 0.0f));
    std::vector<float> columns = ColumnEdges(quads);
    for (size_t i = 1; i < columns.size(); ++i)
    {
        EXPECT_GE(columns[i], columns[i - 1]) << i;
    }
    EXPECT_FLOAT_EQ(columns[3], 200.0f);
}

TEST_F(UINinePatchTest, VertexColourCarriesTheDrawingAlphaButNotInTheColour)
{
    FakeBitmap bitmap(100, 100);
    UICompNinePatch patch;
    patch.bitmap = &bitmap.record;
    patch.color = Color{1.0f, 0.5f, 0.0f, 0.5f};
    cv_quad_t quads[9];
    ASSERT_TRUE(patch.BuildQuads(quads, 0.5f, 0.0f));
    EXPECT_EQ(quads[0].v[0].color, 0x7FFF7F00u);
}

TEST_F(UINinePatchTest, SizesWithAndWithoutBitmap)
{
    UICompNinePatch patch;
    patch.UpdateLayout();
    EXPECT_EQ(patch.width, 1.0f);
    EXPECT_EQ(patch.height, 1.0f);
    cv_quad_t quads[9];
    EXPECT_FALSE(patch.BuildQuads(quads, 1.0f, 0.0f));
    patch.Draw(); // nothing to draw, nothing to crash

    FakeBitmap bitmap(100, 100);
    patch.bitmap = &bitmap.record;
    patch.scale = 1.5f;
    patch.SetSize(0, 70);
    EXPECT_EQ(patch.rectangleWidth, 50);
    EXPECT_EQ(patch.rectangleHeight, 70);
    EXPECT_EQ(patch.width, 75.0f);
    EXPECT_EQ(patch.height, 105.0f);
    patch.SetSize(33.3f, 0);
    EXPECT_EQ(patch.width, 49.0f); // cut toward zero
    EXPECT_TRUE(patch.CanResizeWidth());
}

TEST_F(UINinePatchTest, PropertiesAndCopies)
{
    UICompNinePatch source;
    const char* values[][2] = {
        {"ninepatch.rectangle_width", "120"},
        {"ninepatch.rectangle_height", "80"},
        {"ninepatch.upper_left_corner_position_in_bitmap", "4,6"},
        {"ninepatch.lower_right_corner_position_in_bitmap", "28,26"},
    };
    ExpectPropertyTexts(source, values);
    FakeBitmap bitmap(32, 32);
    source.bitmap = &bitmap.record;
    UIComp* copy = source.Clone("copy");
    UICompNinePatch* patch = dynamic_cast<UICompNinePatch*>(copy);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->bitmap, &bitmap.record);
    EXPECT_EQ(patch->rectangleWidth, 120);
    EXPECT_EQ(patch->lowerRightCorner[1], 26.0f);
    EXPECT_EQ(patch->width, 120.0f);
    EXPECT_EQ(patch->inherit, source.inherit);
    delete copy;
}

TEST_F(UINinePatchTest, TheSharedRoutineGivesAtLeastTheMarginSum)
{
    FakeBitmap bitmap(64, 32);
    cv_quad_t quads[9];
    ASSERT_TRUE(UI_BuildNinePatchQuads(&bitmap.record, 5, 7, 200, 50, 8, 6, 8, 6, 0xFFFFFFFFu, 0.25f, quads));
    EXPECT_EQ(ColumnEdges(quads), (std::vector<float>{5, 13, 197, 205}));
    EXPECT_EQ(RowEdges(quads), (std::vector<float>{7, 13, 51, 57}));
    EXPECT_FLOAT_EQ(quads[2].v[1].u, 1.0f);
    EXPECT_FLOAT_EQ(quads[1].v[0].u, 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(quads[0].v[0].z, 0.25f);

    // Asked for less than the margins: the margins.
    ASSERT_TRUE(UI_BuildNinePatchQuads(&bitmap.record, 0, 0, 4, 4, 8, 6, 8, 6, 0, 0, quads));
    EXPECT_EQ(ColumnEdges(quads), (std::vector<float>{0, 8, 8, 16}));
    EXPECT_EQ(RowEdges(quads), (std::vector<float>{0, 6, 6, 12}));

    FakeBitmap empty(0, 0);
    EXPECT_FALSE(UI_BuildNinePatchQuads(&empty.record, 0, 0, 4, 4, 1, 1, 1, 1, 0, 0, quads));
    EXPECT_FALSE(UI_BuildNinePatchQuads(nullptr, 0, 0, 4, 4, 1, 1, 1, 1, 0, 0, quads));
    DrawNinePatchBitmap(nullptr, 0, 0, 1, 1, 0, 0, 0, 0);
}
